/*
 * A window for choosing the current database: Database makes an existing file current, New creates
 * an empty one in its place. Each button's slot asks for a file name and remembers it for the next
 * time that dialog opens. It then calls the command on the shared AppState and reports only on
 * failure or success. After a database has been taken it calls tellWhenInUse, so the notice about
 * another running copy always follows the change.
 */
#include "ui/sealwarning.h"
#include "ui/sourcewindow.h"

#include <QLabel>
#include <QPushButton>

#include "commands/databasesource.h"
#include "ui/activationtracker.h"
#include "ui/dialogs.h"
#include "ui/errorboundary.h"
#include "ui/session.h"
#include "ui/text.h"
#include "ui/twipslayout.h"
#include "ui/uistyle.h"
#include "ui/windowbehaviour.h"

namespace raffolo {

namespace {
const char* const kExplanation =
    "You have the option to have multiple databases with Raffolo. Select the database source "
    "you wish to use for this session.";

}  // namespace

SourceWindow::SourceWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmSource"));
    setWindowTitle(QStringLiteral("Select database source.."));
    // The window deletes itself on close, so the remembered names last only while it is open.
    setAttribute(Qt::WA_DeleteOnClose);
    createControls();
    // Nothing to reset on activation; tracked so that leaving this window for
    // the main window counts as a return to it.
    ActivationTracker::instance().track(this, [] {});
}

void SourceWindow::createControls() {
    TwipsLayout layout(this);
    auto* explanation = new QLabel(QString::fromLatin1(kExplanation), this);
    explanation->setObjectName(QStringLiteral("Label1"));
    explanation->setFrameShape(QFrame::Box);
    explanation->setWordWrap(true);
    // Twips at 15 to a pixel: at scale 1 this box is 353 by 33 pixels, with 165 twips to the
    // window's right edge (120 + 5295 = 5415 of 5580).
    layout.place(explanation, 120, 120, 5295, 495);

    QPushButton* open = makeButton(this, "Command1", "&Database");
    QPushButton* create = makeButton(this, "Command2", "&New");
    QPushButton* cancel = makeButton(this, "Command3", "&Cancel");
    // Three equal buttons 225 twips apart (720 + 1215 + 225 = 2160); each is 81 by 33 pixels at
    // scale 1.
    layout.place(open, 720, 720, 1215, 495);
    layout.place(create, 2160, 720, 1215, 495);
    layout.place(cancel, 3600, 720, 1215, 495);
    layout.finish(5580, 1365);

    setTabOrder(open, create);
    setTabOrder(create, cancel);
    connect(open, &QPushButton::clicked, this, &SourceWindow::openDatabase);
    connect(create, &QPushButton::clicked, this, &SourceWindow::newDatabase);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    // Escape clicks Cancel, which closes and so deletes the window.
    pressOnEscape(this, cancel);
}

void SourceWindow::openDatabase() {
    const QString chosen = dialogs().openFileName(
        this, QStringLiteral("Select source database file"), QStringLiteral(".dat"), lastOpenName_);
    if (chosen.isEmpty()) return;  // cancelled: the current database stays
    // The name is kept even if opening it fails, so the dialog reopens on it.
    lastOpenName_ = chosen;
    std::optional<FileError> failure;
    // A false return is a refusal; `failure` is filled only when a file error caused it.
    if (!openDatabaseSource(appState(), toPath(chosen), &failure)) {
        QString text = QStringLiteral("This does not appear to be an active Raffolo 2.0 database!");
        // Say which file was not taken, and why.
        if (failure) text += "\n\n" + fileErrorText(*failure);
        dialogs().message(this, text);
        return;
    }
    tellWhenInUse(this);
}

void SourceWindow::newDatabase() {
    const QString chosen = dialogs().saveFileName(
        this, QStringLiteral("Select a filename for a new source database.."),
        QStringLiteral("dat"), lastNewName_);
    if (chosen.isEmpty()) return;  // cancelled: the current database stays
    lastNewName_ = chosen;
    // Declining here stops before anything is created; the chosen name is still remembered.
    if (!goOnPastWaitingSeals(this, QStringLiteral("A new, empty database in its place"),
                              toPath(chosen)))
        return;
    // Read before creating, so the failure message names the database that stays current; with no
    // current database the second sentence is left out.
    const QString current = displayPath(appState().databasePath);
    QString lead = QStringLiteral("No database source was created.");
    if (!current.isEmpty())
        lead += QStringLiteral(" The database \"%1\" stays current.").arg(current);
    // When `guarded` reports failure the method returns without the success message or the in-use
    // check.
    if (!guarded(this, lead, [&] { newDatabaseSource(appState(), toPath(chosen)); })) return;
    dialogs().message(this, QStringLiteral("This database source has been created!"));
    tellWhenInUse(this);
}

}  // namespace raffolo
