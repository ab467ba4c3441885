/*
 * Export window: the user ticks fields, names a file by typing or browsing, and runs the export.
 * exportPeople writes the ticked fields of the database while a ProgressBarDriver moves the bar.
 * The file name lives in the shared application state, so browse, activate and runExport all read
 * or reset the same exportFileName. The window deletes itself when closed, which runExport does
 * after reporting success.
 */
#include "ui/exportwindow.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "exchange/columnmap.h"
#include "exchange/exportpeople.h"
#include "text/fixedtext.h"
#include "ui/activationtracker.h"
#include "ui/dialogs.h"
#include "ui/errorboundary.h"
#include "ui/exchangechecks.h"
#include "ui/exchangewindowparts.h"
#include "ui/progressbardriver.h"
#include "ui/session.h"
#include "ui/text.h"
#include "ui/twipslayout.h"
#include "ui/uistyle.h"

namespace raffolo {

ExportWindow::ExportWindow() {
    setObjectName(QStringLiteral("frmExport1"));
    setWindowTitle(QStringLiteral("Export Data"));
    // With this attribute, every close, including the one after an export, destroys the window and
    // its children.
    setAttribute(Qt::WA_DeleteOnClose);
    createControls();
    // Registers activate() with the tracker as this window's activation behaviour.
    ActivationTracker::instance().track(this, [this] { activate(); });
}

void ExportWindow::createControls() {
    TwipsLayout layout(this);

    // The frame around the check boxes, beneath them.
    auto* fieldsFrame = new QFrame(this);
    fieldsFrame->setObjectName(QStringLiteral("Shape1"));
    fieldsFrame->setFrameShape(QFrame::Box);
    layout.place(fieldsFrame, 2040, 480, 3135, 3615);
    auto* fieldsRule = new QFrame(this);
    fieldsRule->setObjectName(QStringLiteral("Line1"));
    fieldsRule->setFrameShape(QFrame::VLine);
    layout.place(fieldsRule, 2040, 720, 15, 3360);

    QLabel* heading = addCaption(this, layout, "Label3", "Export Raffolo Data", 2160, 120);
    styleHeading(heading, kLargeHeading);

    // The check boxes go in columns at twips 2280 and 3720, in five rows from 600 to 3000, with
    // Check11 at 3600.
    checks_ = std::make_unique<ExchangeChecks>(
        this, layout, 2280, 3720, std::array<int, 5>{600, 1200, 1800, 2400, 3000}, 3600);

    const FilePart part = addFilePart(
        this, layout, *checks_,
        {{"Label4", 2040, 4200}, "Export Filename:", "Text1", " ", {2040, 4440, 1935, 285},
         "Command1", {4080, 4440, 1095, 255}, "Command2", "&Export", {120, 4800, 1215, 495},
         "Command3", {6120, 4800, 1215, 495}, "ExportProgress", "Export progress",
         {"Label1", 1680, 4920}, {2040, 4920, 3255, 255}, {"Label2", 5400, 4920}});
    fileNameBox_ = part.fileName;
    progress_ = part.progress;
    layout.finish(7515, 5505);

    // Escape does not press Cancel here.
    connectFilePart(this, part, &ExportWindow::browse, &ExportWindow::runExport);
}

ExportWindow::~ExportWindow() = default;

void ExportWindow::activate() {
    AppState& state = appState();
    // With no current record, the name box and the ticks keep their state.
    if (state.currentRecord == 0) return;
    state.exportFileName.clear();
    fileNameBox_->clear();
    checks_->untickAll();
}

void ExportWindow::browse() {
    // The dialog reopens at the name it last returned, which dialogName_ holds.
    const QString chosen = dialogs().saveFileName(this, QString(), QString(), dialogName_);
    if (chosen.isEmpty()) return;  // cancelled: the name stays as it was
    dialogName_ = chosen;
    appState().exportFileName = toPath(chosen);
    fileNameBox_->setText(chosen);
}

void ExportWindow::runExport() {
    AppState& state = appState();
    if (state.currentRecord == 0) {
        dialogs().message(this, QStringLiteral("There are no records in the database to export."));
        return;
    }
    const QString typed = fileNameBox_->text();
    // A non-blank typed name wins; a blank box, such as the initial single space, keeps the name
    // chosen earlier through Browse.
    if (!trimmed(toFileText(typed)).empty()) state.exportFileName = toPath(typed);
    if (trimmed(state.exportFileName).empty()) {
        dialogs().message(this, QStringLiteral("You need to supply an export filename."));
        return;
    }
    const ExchangeTicks ticks = checks_->ticks();
    if (tickedCount(ticks) == 0) {
        dialogs().message(this, QStringLiteral("You have not selected any fields to export."));
        return;
    }
    ExportOutcome outcome;
    const bool finished = guarded(this, [&] {
        // The driver lives only inside the lambda, so it is gone before any message box below is
        // shown.
        ProgressBarDriver bar(progress_);
        outcome = exportPeople({state.databasePath, state.exportFileName, ticks, state.files},
                               bar.callbacks());
    });
    // Runs even when the export failed part way, so the current person follows the last record
    // read whenever anything was written.
    if (outcome.written > 0) state.currentPerson = outcome.lastRead;
    // guarded() has already shown the failure; the window stays open.
    if (!finished) return;
    // Where the file went, whatever name was typed.
    QString done = QStringLiteral("Export Complete!\n") +
                   fromPath(state.files->absolutePath(state.exportFileName));
    // Singular and plural texts for values a spreadsheet could take as formulas; a count of zero
    // adds nothing.
    if (outcome.formulaLike == 1)
        done += QStringLiteral("\n\n1 value begins with = + - or @; a spreadsheet may read it as "
                               "a formula.");
    else if (outcome.formulaLike > 1)
        done += QStringLiteral("\n\n%1 values begin with = + - or @; a spreadsheet may read them "
                               "as formulas.")
                    .arg(outcome.formulaLike);
    // The order matters: the message is shown first, then listeners hear exported, then close()
    // deletes the window.
    reportDone(this, done, outcome.unconfirmed);
    emit exported();
    close();
}

}  // namespace raffolo
