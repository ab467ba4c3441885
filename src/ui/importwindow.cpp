#include "ui/importwindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "exchange/columnmap.h"
#include "exchange/importpeople.h"
#include "text/fixedtext.h"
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

    QLabel* fileNameLabel =
        addCaption(this, layout, "Label2", "Import Text File Name:", 1920, 4080);
    filename_ = new QLineEdit(this);
    filename_->setObjectName(QStringLiteral("filename"));
    filename_->setAccessibleName(QStringLiteral("Import Text File Name"));
    fileNameLabel->setBuddy(filename_);
    layout.place(filename_, 1920, 4320, 2295, 285);

    QPushButton* browseButton = makeButton(this, "cmdBrowse", "&Browse");
    layout.place(browseButton, 4320, 4320, 1215, 255);
    QPushButton* importButton = makeButton(this, "Command1", "&Import");
    layout.place(importButton, 240, 4920, 1215, 495);
    QPushButton* cancelButton = makeButton(this, "Command2", "&Cancel");
    layout.place(cancelButton, 5880, 4920, 1215, 495);

    progress_ =
        addProgressBar(this, layout, "ImportProgress", "Import progress", {"Label3", 1920, 5040},
                       {2280, 5040, 2655, 255}, {"Label4", 5040, 5040});
    layout.finish(7410, 6150);

    setKeyboardOrder(*checks_, {filename_, browseButton, importButton, cancelButton});
    connect(browseButton, &QPushButton::clicked, this, &ImportWindow::browse);
    connect(importButton, &QPushButton::clicked, this, &ImportWindow::runImport);
    connect(cancelButton, &QPushButton::clicked, this, &QWidget::close);
    pressOnEscape(this, cancelButton);

    ActivationTracker::instance().track(this, [this] { activate(); });
}

ImportWindow::~ImportWindow() = default;

void ImportWindow::activate() {
    filename_->clear();
    checks_->untickAll();
}

void ImportWindow::browse() {
    dialogName_ = dialogs().openFileName(this, QString(), QString(), dialogName_);
    filename_->setText(dialogName_);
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
        outcome =
            importPeople({toPath(name), state.databasePath, ticks, systemDateText(), state.files},
                         bar.callbacks());
    });
    if (outcome.appended > 0) state.currentPerson = outcome.lastAppended;
    if (!finished) return;
    if (!outcome.succeeded()) {
        dialogs().message(this, importFailureText(outcome), QString(), Dialogs::Icon::Critical);
        return;
    }
    dialogs().message(this, importedText(outcome.appended, outcome.count));
    ImportExportWindow::hideChooser();
    close();
}

}  // namespace raffolo
