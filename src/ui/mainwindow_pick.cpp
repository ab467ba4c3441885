// The main window's pick and report commands: Raffolo, Print Results, Print
// Listing and View History.

#include <QListWidget>
#include <QPointer>

#include "pick/pickcount.h"
#include "pick/pickseed.h"
#include "pick/randompick.h"
#include "reports/listingreport.h"
#include "reports/listreport.h"
#include "store/datetext.h"
#include "ui/dialogs.h"
#include "ui/errorboundary.h"
#include "ui/historywindow.h"
#include "ui/mainwindow.h"
#include "ui/reportviewer.h"
#include "ui/session.h"
#include "ui/text.h"

namespace raffolo {

namespace {

QString outcomeText(const PickOutcome& outcome, std::int64_t asked) {
    switch (outcome.kind) {
        case PickOutcome::Kind::TooMany:
            return QStringLiteral("You cannot pick more than what is in the database.");
        case PickOutcome::Kind::RanOut:
            return QStringLiteral(
                       "Only %1 of the %2 people asked for could be picked: everyone "
                       "else in the database is marked Omit or has already been "
                       "picked in this run. The %1 picked are listed and recorded.")
                .arg(outcome.picked)
                .arg(asked);
        case PickOutcome::Kind::Picked:
            break;
    }
    return QStringLiteral("Results have been obtained.");
}

}  // namespace

void MainWindow::pick() {
    if (!mayChangeDatabase(this)) return;
    const QString answer =
        dialogs().inputBox(this, QStringLiteral("Enter number of random picks to generate?"),
                           QStringLiteral("RANDOM PICKS!"), QStringLiteral("0"));
    const PickCount asked = pickCount(toFileText(answer));
    if (asked.kind == PickCount::Kind::Nothing) return;
    if (asked.kind == PickCount::Kind::Invalid) {
        dialogs().message(this, QStringLiteral("\"%1\" is not a number of people to pick. Enter a "
                                               "whole number, 1 or more.")
                                    .arg(answer));
        return;
    }

    list1_->clear();
    AppState& state = appState();
    PickOutcome outcome;
    const bool finished = guarded(this, [&] {
        PickRequest request;
        request.databasePath = state.databasePath;
        request.historyPath = kHistoryFileName;
        request.count = asked.count;
        request.pickDate = dateText();
        request.seed = pickSeed();
        outcome = runPick(request, state.currentPerson,
                          [this](const std::string& line) { list1_->addItem(toQString(line)); });
    });
    list1_->repaint();
    if (finished) dialogs().message(this, outcomeText(outcome, asked.count));
}

void MainWindow::printResults() {
    if (list1_->count() == 0) {
        dialogs().message(this, QStringLiteral("There are no results to print out."));
        return;
    }
    if (guarded(this,
                [&] { writeResultsReport(kResultsReportName, dateText(), listLines(list1_)); }))
        showReport(this, kResultsReportName);
}

void MainWindow::printListing() {
    AppState& state = appState();
    if (state.currentRecord == 0) {
        dialogs().message(this, QStringLiteral("There are no records in the database."));
        return;
    }
    if (guarded(this, [&] {
            writeListingReport(kListingReportName, state.databasePath, state.currentPerson);
        }))
        showReport(this, kListingReportName);
}

void MainWindow::viewHistory() {
    // One history window at a time; a closed one starts afresh.
    static QPointer<HistoryWindow> window;
    if (!window) window = new HistoryWindow;
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace raffolo
