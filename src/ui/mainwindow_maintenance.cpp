// Record maintenance: Edit (the Locate window), Delete, All Delete, Clear
// Omits, Alphabetize, the database source window and the import/export
// chooser.

#include <QPushButton>

#include "commands/alphabetize.h"
#include "commands/appstate.h"
#include "commands/clearomits.h"
#include "commands/deleterecords.h"
#include "text/fixedtext.h"
#include "ui/busycursor.h"
#include "ui/dialogs.h"
#include "ui/errorboundary.h"
#include "ui/importexportwindow.h"
#include "ui/mainwindow.h"
#include "ui/releaselater.h"
#include "ui/sealwarning.h"
#include "ui/searchwindow.h"
#include "ui/session.h"
#include "ui/sourcewindow.h"
#include "ui/text.h"
#include "ui/windowbehaviour.h"

namespace raffolo {

namespace {

// "Code: P00004" and "Name: Smith, John", each on its line, as far as the
// record holds them.
QString personNamed(const PersonRecord& person) {
    const QString code = toQString(trimmed(person.field(PersonField::Code)));
    const QString last = toQString(trimmed(person.field(PersonField::LastName)));
    const QString first = toQString(trimmed(person.field(PersonField::FirstName)));
    QString name = last;
    if (!last.isEmpty() && !first.isEmpty()) name += QStringLiteral(", ");
    name += first;
    return QStringLiteral("Code: %1\nName: %2").arg(code, name);
}

// Names what Clear Omits would undo, and where.
QString clearOmitsQuestion(std::int64_t omitted, const AppState& state) {
    const QString marked =
        omitted == 0   ? QStringLiteral("Nobody is marked Omit (left out of random picks).")
        : omitted == 1 ? QStringLiteral("1 person is marked Omit (left out of random picks).")
                       : QStringLiteral("%1 people are marked Omit (left out of random picks).")
                             .arg(omitted);
    return QStringLiteral("Set the Omit mark of every person in the database to 'No'?\n\n") +
           marked +
           QStringLiteral(" Afterwards everybody can be picked again; the marks cannot be "
                          "restored.\n\nDatabase: ") +
           fromPath(state.files->absolutePath(state.databasePath));
}

}  // namespace

void MainWindow::editRecord() {
    if (appState().currentRecord == 0) return;
    showSingle<SearchWindow>([this] { return new SearchWindow(this); });
}

void MainWindow::chooseSource() {
    showSingle<SourceWindow>([] { return new SourceWindow; });
}

void MainWindow::deleteRecord() {
    AppState& state = appState();
    if (state.currentRecord == 0) return;
    // Only the person the boxes show is deleted: after a delete, at start-up
    // and on every return to this window they show nobody, while
    // currentRecord still names a record.
    if (!showsCurrentRecord()) {
        refuseDeleteWithoutRecord();
        return;
    }
    if (!mayChangeDatabase(this)) return;
    // The record as the file holds it, to name it in the question.
    std::optional<PersonRecord> person;
    if (!guarded(this,
                 [&] { person = personAt(*state.files, state.databasePath, state.currentRecord); }))
        return;
    if (!person) {
        refuseDeleteWithoutRecord();
        return;
    }
    if (!dialogs().askYesNo(this,
                            QStringLiteral("Are you sure about this?\n\n") + personNamed(*person),
                            QStringLiteral("DELETE!!!!"), Dialogs::Icon::Question))
        return;
    if (!goOnPastWaitingSeals(this, QStringLiteral("Deleting this record"))) return;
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
                                           "or Edit first."));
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
    if (!goOnPastWaitingSeals(this, QStringLiteral("Deleting every record"))) return;
    ChangeOutcome outcome;
    if (!guarded(this, [&] { outcome = raffolo::deleteAll(appState()); })) return;
    reportDone(this, QStringLiteral("Database has been deleted!"), outcome.unconfirmed);
    finishChange();
}

void MainWindow::clearOmits() {
    if (!mayChangeDatabase(this)) return;
    AppState& state = appState();
    // Every mark is lost at once and cannot be told back: ask first, with No
    // the answer to a key pressed by mistake.
    if (state.currentRecord != 0) {
        std::int64_t omitted = 0;
        if (!guarded(this, [&] { omitted = countOmitted(*state.files, state.databasePath); }))
            return;
        if (!dialogs().askYesNo(this, clearOmitsQuestion(omitted, state),
                                QStringLiteral("Clear Omits"), Dialogs::Icon::Warning))
            return;
        // With no record marked, clearing changes no byte a seal rests on.
        if (omitted > 0 &&
            !goOnPastWaitingSeals(this, QStringLiteral("Clearing the Omit marks")))
            return;
    }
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
    if (!goOnPastWaitingSeals(this, QStringLiteral("Alphabetizing the database"))) return;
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
