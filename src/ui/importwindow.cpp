#include "ui/importwindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "exchange/columnmap.h"
#include "exchange/importpeople.h"
#include "text/fixedtext.h"
#include "text/nearestletters.h"
#include "text/numbers.h"
#include "ui/activationtracker.h"
#include "ui/dialogs.h"
#include "ui/errorboundary.h"
#include "ui/exchangechecks.h"
#include "ui/exchangewindowparts.h"
#include "ui/importexportwindow.h"
#include "ui/progressbardriver.h"
#include "ui/session.h"
#include "ui/text.h"
#include "ui/twipslayout.h"
#include "ui/uistyle.h"
#include "ui/windowbehaviour.h"

namespace raffolo {

QString importedText(std::int64_t appended, std::int64_t count) {
    return QStringLiteral("Records ") +
           QString::fromStdString(signedNumberText(static_cast<double>(appended))) +
           QStringLiteral("/") +
           QString::fromStdString(signedNumberText(static_cast<double>(count))) +
           QStringLiteral(" imported.");
}

QString importFailureText(const ImportOutcome& outcome) {
    QString text = QStringLiteral("There was a problem with your import.\n\n") +
                   fileErrorText(*outcome.stoppedBy);
    if (outcome.secondPass) {
        if (outcome.appended == 0) {
            text += QStringLiteral("\n\nNobody was added to the database.");
        } else {
            text +=
                QStringLiteral(
                    "\n\n%1 of the %2 people in the file %3 added to the "
                    "database before the problem; they remain in it.")
                    .arg(outcome.appended)
                    .arg(outcome.count)
                    .arg(outcome.appended == 1 ? QStringLiteral("was") : QStringLiteral("were"));
        }
    }
    return text;
}

QString changedPeopleText(const ImportOutcome& outcome) {
    if (outcome.changedToFit == 0) return QString();
    QString text =
        outcome.changedToFit == 1
            ? QStringLiteral("\n\n1 person was changed to fit the database: letters it cannot "
                             "hold became %3, or values longer than their field were cut. "
                             "It is on line %1 of the file")
            : QStringLiteral("\n\n%2 people were changed to fit the database: letters it "
                             "cannot hold became %3, or values longer than their field were "
                             "cut. The first is on line %1 of the file");
    text = text.arg(outcome.firstChangedToFitLine);
    if (outcome.changedToFit > 1) text = text.arg(outcome.changedToFit);
    text = text.arg(transliterates() ? QStringLiteral("the nearest letters it has (or \"?\")")
                                     : QStringLiteral("\"?\""));
    const PersonRecord& first = outcome.firstChangedToFit;
    const QString last = toQString(trimmed(first.field(PersonField::LastName)));
    const QString given = toQString(trimmed(first.field(PersonField::FirstName)));
    QString name = last;
    if (!last.isEmpty() && !given.isEmpty()) name += QStringLiteral(", ");
    name += given;
    if (!name.isEmpty()) text += QStringLiteral(": \"%1\"").arg(name);
    return text + QLatin1Char('.');
}

ImportWindow::ImportWindow() {
    setObjectName(QStringLiteral("frmImport1"));
    setWindowTitle(QStringLiteral("Import Data"));
    setAttribute(Qt::WA_DeleteOnClose);
    TwipsLayout layout(this);

    QLabel* heading =
        addCaption(this, layout, "Label1", "Select Fields To Import From Text File", 1680, 120);
    styleHeading(heading);

    checks_ = std::make_unique<ExchangeChecks>(
        this, layout, 2280, 3720, std::array<int, 5>{600, 1080, 1560, 2040, 2520}, 3120);

    const FilePart part = addFilePart(
        this, layout, *checks_,
        {{"Label2", 1920, 4080}, "Import Text File Name:", "filename", "", {1920, 4320, 2295, 285},
         "cmdBrowse", {4320, 4320, 1215, 255}, "Command1", "&Import", {240, 4920, 1215, 495},
         "Command2", {5880, 4920, 1215, 495}, "ImportProgress", "Import progress",
         {"Label3", 1920, 5040}, {2280, 5040, 2655, 255}, {"Label4", 5040, 5040}});
    filename_ = part.fileName;
    progress_ = part.progress;
    layout.finish(7410, 6150);

    connectFilePart(this, part, &ImportWindow::browse, &ImportWindow::runImport);
    pressOnEscape(this, part.cancel);

    ActivationTracker::instance().track(this, [this] { activate(); });
}

ImportWindow::~ImportWindow() = default;

void ImportWindow::activate() {
    filename_->clear();
    checks_->untickAll();
}

void ImportWindow::browse() {
    const QString chosen = dialogs().openFileName(this, QString(), QString(), dialogName_);
    if (chosen.isEmpty()) return;  // cancelled: the box keeps its name
    dialogName_ = chosen;
    filename_->setText(chosen);
}

void ImportWindow::runImport() {
    const QString name = filename_->text();
    if (trimmed(toFileText(name)).empty()) {
        dialogs().message(this, QStringLiteral("There is no source filename."));
        return;
    }
    const ExchangeTicks ticks = checks_->ticks();
    if (tickedCount(ticks) == 0) {
        dialogs().message(this, QStringLiteral("You have not selected any fields to import."));
        return;
    }
    if (!mayChangeDatabase(this)) return;
    AppState& state = appState();
    ImportOutcome outcome;
    const bool finished = guarded(this, [&] {
        ProgressBarDriver bar(progress_);
        // A window with a Cancel button beside the bar: a long import can be
        // stopped, keeping the people added so far.
        std::unique_ptr<ProgressWindow> window;
        Progress progress;
        progress.start = [&](std::int64_t total) {
            bar.start(total);
            window = dialogs().startProgress(this, QStringLiteral("Importing people..."), total);
        };
        progress.advance = [&](std::int64_t done) {
            bar.advance(done);
            return !window || window->update(done);
        };
        outcome = importPeople(
            {toPath(name), state.databasePath, ticks, systemDateText(), state.files}, progress);
    });
    if (outcome.appended > 0) state.currentPerson = outcome.lastAppended;
    if (!finished) return;
    if (!outcome.succeeded()) {
        dialogs().message(this, importFailureText(outcome), QString(), Dialogs::Icon::Critical);
        return;
    }
    if (outcome.cancelled) {
        dialogs().message(this, importedText(outcome.appended, outcome.count) +
                                    changedPeopleText(outcome) +
                                    QStringLiteral("\n\nThe import was cancelled; the people "
                                                   "imported before that remain in the database."));
        return;
    }
    dialogs().message(this, importedText(outcome.appended, outcome.count) +
                                changedPeopleText(outcome));
    ImportExportWindow::hideChooser();
    close();
}

}  // namespace raffolo
