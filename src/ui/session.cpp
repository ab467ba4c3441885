/*
 * The program's shared state and a few helpers that read it: the single AppState, a guarded
 * ownership check before a change to the database, a notice when the database is in use elsewhere,
 * and the texts of the draw log's fingerprint.
 */
#include "ui/session.h"

#include <exception>

#include "files/file.h"
#include "pick/sealeddraw.h"
#include "records/programfiles.h"
#include "ui/dialogs.h"
#include "ui/errorboundary.h"
#include "ui/text.h"

namespace raffolo {

AppState& appState() {
    // A function-local static, so it is created on the first call and shared by every caller after
    // that.
    static AppState state;
    return state;
}

bool mayChangeDatabase(QWidget* parent) {
    // True only when requireOwnership completes without throwing.
    return guarded(parent, [] { requireOwnership(appState()); });
}

void tellWhenInUse(QWidget* parent) {
    const AppState& state = appState();
    // When the database is not in use elsewhere, nothing is shown.
    if (!state.databaseLock.inUse()) return;
    dialogs().message(parent,
                      QStringLiteral("The database \"%1\" is in use by another copy of Raffolo.\n\n"
                                     "This copy opens it read-only: you can browse, locate, "
                                     "export and print, but not change it.")
                          .arg(fromPath(state.files->absolutePath(state.databasePath))),
                      QString(), Dialogs::Icon::Information);
}

LogFingerprintText drawLogFingerprintText() {
    std::optional<std::string> fingerprint;
    try {
        // Asked at every activation of the main window: read again only
        // when the log has changed.
        static LogFingerprintCache lastRead;
        fingerprint = drawLogFingerprint(*appState().files, kDrawLogName, &lastRead);
    } catch (const std::exception&) {
        // Each return gives a short label and a longer wording of the same fact.
        return {QStringLiteral("Draw log: cannot be read"),
                QStringLiteral("The draw log's fingerprint: the log cannot be read")};
    }
    if (!fingerprint)
        return {QStringLiteral("Draw log: no draw yet"),
                QStringLiteral("The draw log's fingerprint: no draw yet")};
    const QString digits = QString::fromStdString(*fingerprint);
    return {QStringLiteral("Draw log: ") + digits,
            QStringLiteral("The draw log's fingerprint: ") + digits};
}

}  // namespace raffolo
