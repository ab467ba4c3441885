// Record maintenance: Edit (the Locate window), Delete, All Delete, Clear
// Omits, Alphabetize, the database source window and the import/export
// chooser.

#include <QPushButton>

#include "commands/alphabetize.h"
#include "commands/appstate.h"
#include "commands/clearomits.h"
#include "commands/deleterecords.h"
#include "ui/busycursor.h"
#include "ui/dialogs.h"
#include "ui/errorboundary.h"
#include "ui/importexportwindow.h"
#include "ui/mainwindow.h"
#include "ui/releaselater.h"
#include "ui/searchwindow.h"
#include "ui/session.h"
#include "ui/sourcewindow.h"
#include "ui/windowbehaviour.h"

namespace raffolo {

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
    // After the last record was deleted, currentRecord lies one past the end.
    bool exists = false;
    if (!guarded(this, [&] {
            exists = recordExists(*state.files, state.databasePath, state.currentRecord);
        }))
        return;
    if (!exists) {
        refuseDeleteWithoutRecord();
        return;
    }
    if (!dialogs().askYesNo(this, QStringLiteral("Are you sure about this?"),
                            QStringLiteral("DELETE!!!!"), Dialogs::Icon::Question))
        return;
    ChangeOutcome outcome;
    ReplacedFile replaced;
    const bool done = guarded(this, [&] {
        const BusyCursor busy;
        outcome = raffolo::deleteRecord(state, &replaced);
    });
    releaseLater(std::move(replaced));
    if (!done) return;
    if (!outcome) {
        refuseDeleteWithoutRecord();
        return;
    }
    reportDone(this, QStringLiteral("Record has been deleted!"), outcome.unconfirmed);
    finishChange();
}

void MainWindow::refuseDeleteWithoutRecord() {
    AppState& state = appState();
    dialogs().message(this, QStringLiteral("There is no current record to delete. Nothing was "
                                           "deleted; choose a person with the browsing buttons "
                                           "first."));
    if (guarded(this, [&] { totalRecords(state); }) && state.recordCount == 0)
        state.currentRecord = 0;
    finishChange();
}

void MainWindow::importExport() {
    ImportExportWindow::open();
}

void MainWindow::deleteAll() {
    if (!mayChangeDatabase(this)) return;
    if (!dialogs().askYesNo(this,
                            QStringLiteral("This will DELETE the entire database? Are you sure?"),
                            QStringLiteral("DELETE ENTIRE DATABASE!!!"), Dialogs::Icon::Critical))
        return;
    ChangeOutcome outcome;
    if (!guarded(this, [&] { outcome = raffolo::deleteAll(appState()); })) return;
    reportDone(this, QStringLiteral("Database has been deleted!"), outcome.unconfirmed);
    finishChange();
}

void MainWindow::clearOmits() {
    if (!mayChangeDatabase(this)) return;
    ChangeOutcome outcome;
    if (!guarded(this, [&] {
            const BusyCursor busy;
            outcome = raffolo::clearOmits(appState());
        }))
        return;
    if (!outcome) {
        dialogs().message(this, QStringLiteral("There are no records in the database."));
        return;
    }
    reportDone(this, QStringLiteral("Omits have been set to 'No'."), outcome.unconfirmed);
}

void MainWindow::alphabetize() {
    if (!mayChangeDatabase(this)) return;
    ChangeOutcome outcome;
    ReplacedFile replaced;
    const bool done = guarded(this, QStringLiteral("The database could not be alphabetized."), [&] {
        const BusyCursor busy;
        outcome = raffolo::alphabetize(appState(), &replaced);
    });
    if (!done) return;
    releaseLater(std::move(replaced));
    if (!outcome) dialogs().message(this, QStringLiteral("There are not any records in database."));
    reportDone(this, QStringLiteral("Database has been alphabetized!"), outcome.unconfirmed);
}

}  // namespace raffolo
