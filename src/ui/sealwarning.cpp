#include "ui/sealwarning.h"

#include <QStringList>
#include <exception>
#include <vector>

#include "commands/appstate.h"
#include "pick/waitingseals.h"
#include "records/programfiles.h"
#include "ui/dialogs.h"
#include "ui/session.h"
#include "ui/text.h"

namespace raffolo {

namespace {

// The waiting seals of the work folder's draw log that `databasePath` still
// matches; none when the log cannot be read (a warning never stops a change).
std::vector<SealedDraw> sealsAtStake(const std::string& databasePath) {
    // Asked before every change: the log is read again only when it grew.
    static WaitingSealWatch watch;
    try {
        FileSystem& files = *appState().files;
        return watch.matchingSeals(files, kDrawLogName, databasePath);
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

bool goOnPastWaitingSeals(QWidget* parent, const QString& change,
                          const std::string& databasePath) {
    const AppState& state = appState();
    const std::string database = databasePath.empty() ? state.databasePath : databasePath;
    if (database.empty()) return true;
    const std::vector<SealedDraw> seals = sealsAtStake(database);
    if (seals.empty()) return true;
    QStringList draws;
    for (const SealedDraw& sealed : seals)
        draws << QStringLiteral("draw %1 (fingerprint %2, sealed on %3)")
                     .arg(sealed.draw)
                     .arg(QString::fromStdString(sealed.fingerprint),
                          QString::fromStdString(sealed.time));
    const QString text =
        QStringLiteral("%1 would break %2 sealed in advance for the database %3 and still "
                       "waiting for its public value: %4. The database would no longer be the one "
                       "sealed, and the sealed draw could not run.\n\nMake the change anyway?")
            .arg(change, seals.size() == 1 ? QStringLiteral("a draw") : QStringLiteral("draws"),
                 fromPath(state.files->absolutePath(database)), draws.join(QStringLiteral("; ")));
    return dialogs().askYesNo(parent, text, QStringLiteral("A Sealed Draw Waits"),
                              Dialogs::Icon::Warning);
}

bool goOnPastWaitingSeals(QWidget* parent, std::int64_t n, const PersonRecord& after) {
    AppState& state = appState();
    std::optional<PersonRecord> before;
    try {
        before = personAt(*state.files, state.databasePath, n);
    } catch (const std::exception&) {
        return true;  // the save itself says what is wrong with the file
    }
    if (before && !changesDrawInputs(*before, after)) return true;
    return goOnPastWaitingSeals(parent, QStringLiteral("Saving this record"));
}

}  // namespace raffolo
