// Record entry: New, Save Single and Multi-Save.

#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include "text/fixedtext.h"
#include "text/numbers.h"
#include "commands/saving.h"
#include "ui/dialogs.h"
#include "ui/errorboundary.h"
#include "ui/mainwindow.h"
#include "ui/sealwarning.h"
#include "ui/session.h"
#include "ui/text.h"

namespace raffolo {

namespace {
// Shared by New and Multi-Save, which both refuse to run while edit mode is on; Save Single
// instead overwrites in edit mode.
const char* const kEditModeRefusal = "You are in edit mode and cannot use this option.";

// Gives parseNumber the locale's decimal point as one ASCII byte. When that point is longer than
// one character or outside ASCII, it falls back to '.'.
char localeDecimalSeparator() {
    const QString point = QLocale().decimalPoint();  // the system's unless changed
    return point.size() == 1 && point.at(0).unicode() < 0x80 ? point.at(0).toLatin1() : '.';
}
// What became of a Multi-Save of `copies` copies (`asked` as the user typed
// it): all added, cancelled part-way or stopped by a failure.
void reportCopies(QWidget* parent, const SaveOutcome& result, std::int64_t copies,
                  const QString& asked) {
    // A failure outranks a cancel. In either case, written counts the copies already added before
    // the stop.
    if (result.stoppedBy) {
        dialogs().message(parent,
                          QStringLiteral("Multi-Save stopped after %1 of %2 copies.\n\n%3")
                              .arg(result.written)
                              .arg(copies)
                              .arg(fileErrorText(*result.stoppedBy)),
                          QString(), Dialogs::Icon::Critical);
    } else if (result.cancelled) {
        dialogs().message(parent, QStringLiteral("Multi-Save was cancelled: %1 of %2 copies have "
                                                 "been added.")
                                      .arg(result.written)
                                      .arg(copies));
    } else {
        // Echoes the number as valueText spelled it, not the copies count.
        dialogs().message(parent, asked + QStringLiteral(" copies have been added!"));
    }
}

}  // namespace

void MainWindow::newRecord() {
    if (appState().editMode) {
        dialogs().message(this, QString::fromLatin1(kEditModeRefusal));
        return;
    }
    // Empties the boxes, puts today's date in Date Entered and sets Omit to "N".
    clearForm();
    // repaint draws the two prefilled boxes at once rather than on the next pass of the event
    // loop.
    txtDateEntered_->repaint();
    txtOmit_->repaint();
    txtCode_->setFocus();
}

void MainWindow::saveSingle() {
    // With a blank last name (trimmed, as file text), Save Single does nothing and shows no
    // message.
    if (trimmed(toFileText(txtLastName_->text())).empty()) return;
    if (!mayChangeDatabase(this)) return;
    // The boxes are read before the seal check, so an out-of-range Times Picked stops the save
    // before any question is asked.
    if (!collectRecord()) {
        dialogs().message(this, QStringLiteral("Times Picked must be a whole number from "
                                               "-2147483648 to 2147483647. Nothing was saved."));
        return;
    }
    AppState& state = appState();
    // Only edit mode with a chosen record overwrites; every other save appends, and each case gets
    // its own seal warning.
    const bool overwrites = state.editMode && state.currentRecord >= 1;
    if (overwrites ? !goOnPastWaitingSeals(this, state.currentRecord, state.currentPerson)
                   : !goOnPastWaitingSeals(this, QStringLiteral("Adding a record")))
        return;
    SaveOutcome outcome;
    // If guarded reports a failure, the boxes keep what was typed because finishChange is skipped.
    if (!guarded(this, [&] { outcome = raffolo::saveSingle(state); })) return;
    reportDone(this,
               outcome.kind == SaveKind::Saved ? QStringLiteral("Record has been saved!")
                                               : QStringLiteral("Record has been added!"),
               outcome.unconfirmed);
    finishChange();
}

void MainWindow::multiSave() {
    if (trimmed(toFileText(txtLastName_->text())).empty()) return;
    if (!mayChangeDatabase(this)) return;
    AppState& state = appState();
    if (state.editMode) {
        dialogs().message(this, QString::fromLatin1(kEditModeRefusal));
        return;
    }
    const QString answer =
        dialogs().inputBox(this, QStringLiteral("Enter number of entries?"),
                           QStringLiteral("Multi-Save Option"), QStringLiteral("0"));
    // The answer is parsed with the locale's separator; an unreadable answer or 0 cancels without
    // a message.
    const std::optional<double> value = parseNumber(toFileText(answer), localeDecimalSeparator());
    if (!value || *value == 0) return;

    // Unlike Save Single, the result is ignored here.
    collectRecord();  // a Times Picked out of range keeps the field's old value
    const std::int64_t copies = copiesFor(*value);
    const QString valueText = QString::fromStdString(signedNumberText(*value));

    // Refreshes recordCount so the limit check sees the file as it is now.
    bool ok = guarded(this, [&] { totalRecords(state); });
    if (!ok) return;
    // The check happens before anything is written, so a too-large request leaves the database
    // untouched.
    if (copiesExceedLimit(state.recordCount, copies)) {
        dialogs().message(this, QStringLiteral("%1 copies cannot be added: the database \"%2\" "
                                               "would hold more than 2147483647 records. Nothing "
                                               "was written.")
                                    .arg(valueText.trimmed(), displayPath(state.databasePath)));
        return;
    }

    if (!goOnPastWaitingSeals(this, QStringLiteral("Adding %1 records").arg(copies))) return;
    SaveOutcome result;
    ok = guarded(this, [&] {
        auto progress = dialogs().startProgress(this, QStringLiteral("Saving copies..."), copies);
        // Each completed copy is passed to progress->update, and its return goes back to
        // multiSave.
        result = raffolo::multiSave(
            state, copies, {.advance = [&](std::int64_t done) { return progress->update(done); }});
    });
    if (ok) reportCopies(this, result, copies, valueText);
    // Runs even when guarded failed, so the count and the boxes are refreshed after a partial
    // write.
    finishChange();
}

}  // namespace raffolo
