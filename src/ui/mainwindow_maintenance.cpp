// Record maintenance: Edit (the Locate window), Delete, All Delete, Clear
// Omits, Alphabetize and the database source window.

#include <QApplication>
#include <QPushButton>
#include <functional>

#include "store/alphabetize.h"
#include "store/clearomits.h"
#include "store/deleterecords.h"
#include "store/fileerror.h"
#include "ui/dialogs.h"
#include "ui/errorboundary.h"
#include "ui/mainwindow.h"
#include "ui/searchwindow.h"
#include "ui/session.h"
#include "ui/sourcewindow.h"

namespace raffolo {

namespace {

// Brings forward the open window named `objectName`, or opens a new one.
void showSingle(const QString& objectName, const std::function<QWidget*()>& create) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == objectName && window->isVisible()) {
            window->raise();
            window->activateWindow();
            return;
        }
    }
    QWidget* window = create();
    window->show();
    window->activateWindow();
}

}  // namespace

void MainWindow::editRecord() {
    if (appState().currentRecord == 0) return;
    showSingle(QStringLiteral("frmSearch"), [this] { return new SearchWindow(this); });
}

void MainWindow::chooseSource() {
    showSingle(QStringLiteral("frmSource"), [] { return new SourceWindow; });
}

void MainWindow::deleteRecord() {
    AppState& state = appState();
    if (state.currentRecord == 0) return;
    if (!mayChangeDatabase(this)) return;
    if (!dialogs().askYesNo(this, QStringLiteral("Are you sure about this?"),
                            QStringLiteral("DELETE!!!!"), Dialogs::Icon::Question))
        return;
    if (!guarded(this, [&] { raffolo::deleteRecord(state); })) return;
    dialogs().message(this, QStringLiteral("Record has been deleted!"));
    showRecordCount();
    clearForm();
    repaint();
    button("cmdNew")->setFocus();
}

void MainWindow::deleteAll() {
    if (!mayChangeDatabase(this)) return;
    if (!dialogs().askYesNo(this,
                            QStringLiteral("This will DELETE the entire database? Are you sure?"),
                            QStringLiteral("DELETE ENTIRE DATABASE!!!"), Dialogs::Icon::Critical))
        return;
    AppState& state = appState();
    const bool done = guarded(this, [&] { raffolo::deleteAll(state); });
    if (done) dialogs().message(this, QStringLiteral("Database has been deleted!"));
    showRecordCount();
    clearForm();
    repaint();
    button("cmdNew")->setFocus();
}

void MainWindow::clearOmits() {
    if (!mayChangeDatabase(this)) return;
    bool cleared = false;
    if (!guarded(this, [&] { cleared = raffolo::clearOmits(appState()); })) return;
    dialogs().message(this, cleared ? QStringLiteral("Omits have been set to 'No'.")
                                    : QStringLiteral("There are no records in the database."));
}

void MainWindow::alphabetize() {
    if (!mayChangeDatabase(this)) return;
    SortOutcome outcome = SortOutcome::Sorted;
    try {
        outcome = raffolo::alphabetize(appState());
    } catch (const FileError& error) {
        dialogs().message(this,
                          QStringLiteral("The database could not be alphabetized.\n\n%1")
                              .arg(fileErrorText(error)),
                          QString(), Dialogs::Icon::Critical);
        return;
    }
    if (outcome == SortOutcome::NoRecords)
        dialogs().message(this, QStringLiteral("There are not any records in database."));
    dialogs().message(this, QStringLiteral("Database has been alphabetized!"));
}

}  // namespace raffolo
