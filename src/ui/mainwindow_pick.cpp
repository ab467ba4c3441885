// The main window's pick and report commands: Raffolo, Print Results, Print
// Listing and View History.

#include <QListView>
#include <algorithm>
#include <exception>

#include "pick/pickcount.h"
#include "pick/drawlog.h"
#include "pick/randompick.h"
#include "reports/listingreport.h"
#include "reports/listreport.h"
#include "text/datetext.h"
#include "ui/activationtracker.h"
#include "ui/busycursor.h"
#include "ui/dialogs.h"
#include "ui/drawcheckwindow.h"
#include "ui/drawsignals.h"
#include "ui/drawrequests.h"
#include "ui/errorboundary.h"
#include "ui/historywindow.h"
#include "ui/mainwindow.h"
#include "ui/prizedrawwindow.h"
#include "ui/reportviewer.h"
#include "ui/resultlistmodel.h"
#include "ui/session.h"
#include "ui/text.h"
#include "ui/windowbehaviour.h"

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
        case PickOutcome::Kind::Stopped:
            return QStringLiteral(
                       "The pick was cancelled: %1 of the %2 people asked for have "
                       "been picked, listed and recorded.")
                .arg(outcome.picked)
                .arg(asked);
        case PickOutcome::Kind::Picked:
            break;
    }
    return QStringLiteral("Results have been obtained.");
}

}  // namespace

std::optional<std::int64_t> askPeopleCount(QWidget* parent, const QString& prompt,
                                           const QString& caption, const QString& defaultText) {
    const QString answer = dialogs().inputBox(parent, prompt, caption, defaultText);
    const PickCount asked = pickCount(toFileText(answer));
    if (asked.kind == PickCount::Kind::Nothing) return std::nullopt;
    if (asked.kind == PickCount::Kind::Invalid) {
        dialogs().message(parent, QStringLiteral("\"%1\" is not a number of people to pick. Enter "
                                                 "a whole number, 1 or more.")
                                      .arg(answer));
        return std::nullopt;
    }
    return asked.count;
}

void MainWindow::pick() {
    if (!mayChangeDatabase(this)) return;
    const std::optional<std::int64_t> count =
        askPeopleCount(this, QStringLiteral("Enter number of random picks to generate?"),
                       QStringLiteral("RANDOM PICKS!"), QStringLiteral("0"));
    if (count) drawPeople(pickRequest(*count), this);
}

void MainWindow::runSealedDraw(std::int64_t draw, std::int64_t count, const QString& publicValue,
                               const PrizeList& prizes) {
    // The draw's results are to stay in the list when the user comes back to
    // this window: it comes forward now, its activation (which empties the
    // list) before the draw instead of after it.
    ActivationTracker::instance().activateNow(this);
    showAndRaise(this);
    if (!mayChangeDatabase(this)) return;
    // A prize draw's winners go to its window too, which is to be there
    // to hear of them.
    if (!prizes.empty()) viewPrizeDraw();
    drawPeople(sealedRunRequest(draw, count, publicValue, prizes), this);
}

void MainWindow::runPrizeDraw(const PrizeList& prizes, QWidget* speaker) {
    // The winners are to stay in the list when the user comes to this
    // window, which stays behind the prize draw window meanwhile.
    ActivationTracker::instance().activateNow(this);
    if (!mayChangeDatabase(speaker)) return;
    drawPeople(prizeDrawRequest(prizes), speaker);
}

void MainWindow::drawPeople(PickRequest request, QWidget* speaker) {
    results_->clear();
    AppState& state = appState();
    PickOutcome outcome;
    // The lines go to the list in one step at the end, picked or failed.
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(std::min<std::int64_t>(request.count, 1 << 20)));
    const std::int64_t asked = request.count;
    const bool prizeDraw = !request.prizes.empty();
    // A failure after some picks were written: reported with their count.
    std::exception_ptr failure;
    const bool finished = guarded(speaker, [&] {
        // The bar follows the draws; the busy cursor also covers the last
        // writes and the flush to the disk, after the bar has filled.
        const BusyCursor busy;
        const auto progress =
            dialogs().startProgress(speaker, QStringLiteral("Picking people..."), asked);
        request.progress.advance = [&](std::int64_t accepted) { return progress->update(accepted); };
        try {
            outcome = runPick(request, state.currentPerson,
                              [&lines](const std::string& line) { lines.push_back(line); });
        } catch (...) {
            if (lines.empty()) throw;
            failure = std::current_exception();
        }
    });
    const auto picked = static_cast<std::int64_t>(lines.size());
    results_->append(std::move(lines));
    resultsList_->repaint();
    // Picked, stopped or failed, the log has moved on.
    showLogFingerprint();
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (...) {
            reportCaughtException(
                speaker, QStringLiteral("The pick could not be finished: %1 of the %2 people asked "
                                     "for were picked before the failure; they are listed and "
                                     "recorded in the history and the database. The other %3 "
                                     "were not picked.")
                          .arg(picked)
                          .arg(asked)
                          .arg(asked - picked));
        }
        return;
    }
    if (!finished) return;
    if (prizeDraw && outcome.draw > 0 && outcome.picked > 0)
        emit DrawSignals::instance().prizeDrawRun(outcome.draw);
    for (const std::string& note : outcome.completedEarlier)
        dialogs().message(speaker, QString::fromStdString(note));
    if (!outcome.logKeptText.empty())
        dialogs().message(speaker, QString::fromStdString(outcome.logKeptText));
    if (outcome.unconfirmed) {
        dialogs().message(
            speaker,
            QStringLiteral("%1\n\n%2 people were picked and recorded in the history and the "
                           "database, but the draw log's closing entry, which holds the draw's "
                           "seed, could not be written. %3\n\nThe seed is kept in %4; the next "
                           "start of Raffolo writes the closing entry from it.")
                .arg(outcomeText(outcome, asked))
                .arg(outcome.picked)
                .arg(fileErrorText(*outcome.unconfirmed), QString::fromStdString(outcome.keptSeed)),
            QString(), Dialogs::Icon::Warning);
        return;
    }
    reportDone(speaker, outcomeText(outcome, asked), std::nullopt);
}

void MainWindow::printResults() {
    if (results_->rowCount() == 0) {
        dialogs().message(this, QStringLiteral("There are no results to print out."));
        return;
    }
    if (guarded(this, [&] {
            writeResultsReport(*appState().files, kResultsReportName, dateText(), results_->lines(),
                               appState().databasePath);
        }))
        showReport(this, kResultsReportName);
}

void MainWindow::printListing() {
    AppState& state = appState();
    if (state.currentRecord == 0) {
        dialogs().message(this, QStringLiteral("There are no records in the database."));
        return;
    }
    if (guarded(this, [&] {
            const BusyCursor busy;
            writeListingReport(*state.files, kListingReportName, state.databasePath,
                               state.currentPerson);
        }))
        showReport(this, kListingReportName);
}

void MainWindow::viewHistory() {
    // One history window at a time; a closed one starts afresh.
    showSingle<HistoryWindow>([] { return new HistoryWindow; });
}

void MainWindow::viewDraws() {
    showSingle<DrawCheckWindow>([] { return new DrawCheckWindow; });
}

void MainWindow::viewPrizeDraw() {
    showSingle<PrizeDrawWindow>([] { return new PrizeDrawWindow; });
}

}  // namespace raffolo
