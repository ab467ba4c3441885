/*
 * Builds the draws window and drives its buttons against the draw log of the folder held in
 * appState. list refills the table from a check of the whole log and marks each waiting sealed
 * draw with whether its database still matches its seal. check runs the log check again for the
 * chosen draw, using any copy picked through useCopy. It then records the draw, its verdict and
 * its waiting flag, which printCertificateOf and printNoticeOf rely on. Every file access runs
 * inside guarded, and a false result from guarded stops the step that would follow.
 */
#include "ui/drawcheckwindow.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "commands/appstate.h"
#include "pick/drawcheck.h"
#include "pick/drawlog.h"
#include "pick/drawreports.h"
#include "pick/sealeddraw.h"
#include "pick/waitingseals.h"
#include "records/programfiles.h"
#include "reports/reportwriter.h"
#include "ui/busycursor.h"
#include "ui/dialogs.h"
#include "ui/drawrequests.h"
#include "ui/drawsignals.h"
#include "ui/errorboundary.h"
#include "ui/prizedrawwindow.h"
#include "ui/reportviewer.h"
#include "ui/sealquestions.h"
#include "ui/sealwindow.h"
#include "ui/session.h"
#include "ui/text.h"
#include "ui/uistyle.h"
#include "ui/windowbehaviour.h"

namespace raffolo {

namespace {

constexpr const char* kCertificateName = "drawcert.txt";
constexpr const char* kNoticeName = "drawnotice.txt";

// The log's problems, a few at most: the window keeps its room for the
// draws.
QString shownProblems(const std::vector<std::string>& problems) {
    // At most four problems are listed: with six, four lines are followed by "... and 2 more".
    constexpr std::size_t kShown = 4;
    QStringList shown;
    for (std::size_t i = 0; i < problems.size() && i < kShown; ++i)
        shown << QString::fromStdString(problems[i]);
    if (problems.size() > kShown)
        shown << QStringLiteral("... and %1 more; raffolo --check-draws lists them all.")
                     .arg(problems.size() - kShown);
    return shown.join(QLatin1Char('\n'));
}

// For each draw sealed and waiting, whether the database it names still
// holds what it held when sealed, in a few words.
std::map<std::int64_t, QString> waitingStanding(FileSystem& files) {
    std::map<std::int64_t, QString> standing;
    // Several seals of one database read it once.
    std::map<std::string, SealedDatabase> databases;
    // Each waiting seal gets one entry keyed by its draw number; a file error for one seal goes
    // into that seal's text instead of stopping the rest.
    for (const SealedDraw& sealed : waitingSeals(files, kDrawLogName)) {
        QString text;
        try {
            // try_emplace builds a SealedDatabase only for a name not seen before. Three seals of
            // one file therefore open it once, and a constructor that throws leaves no entry
            // behind, so the next seal with that name tries again.
            SealedDatabase& database =
                databases.try_emplace(sealed.database, files, sealed.database).first->second;
            const SealStanding now = database.standing(sealed);
            text = now.matches ? QStringLiteral("matches its seal")
                               : QStringLiteral("changed since sealing (%1): it cannot run")
                                     .arg(QString::fromStdString(now.change));
        } catch (const FileError& error) {
            text = QStringLiteral("cannot be read: %1").arg(QString::fromStdString(error.reason()));
        }
        // If two seals share a draw number, emplace keeps the first text.
        standing.emplace(sealed.draw, text);
    }
    return standing;
}

}  // namespace

DrawCheckWindow::DrawCheckWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmDraws"));
    setWindowTitle(QStringLiteral("Raffolo Draws"));
    // The window deletes itself when it is closed, so no pointer to it may be kept past that
    // point.
    setAttribute(Qt::WA_DeleteOnClose);

    draws_ = new QTreeWidget(this);
    draws_->setObjectName(QStringLiteral("lstDraws"));
    draws_->setAccessibleName(QStringLiteral("Draws of the draw log"));
    draws_->setRootIsDecorated(false);
    draws_->setHeaderLabels({QStringLiteral("Draw"), QStringLiteral("Date (UTC)"),
                             QStringLiteral("Database"), QStringLiteral("Count"),
                             QStringLiteral("Outcome"), QStringLiteral("Database now")});
    draws_->header()->setStretchLastSection(false);
    // Only the Database column stretches; with last-section stretching turned off, the other
    // columns keep the widths that list sets from their contents.
    draws_->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    verdict_ = new QLabel(this);
    verdict_->setObjectName(QStringLiteral("lblVerdict"));
    verdict_->setWordWrap(true);
    verdict_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Reserves the height of four lines, as many problems as shownProblems lists before its
    // summary line.
    verdict_->setMinimumHeight(verdict_->fontMetrics().lineSpacing() * 4);
    filesRead_ = new QLabel(this);
    filesRead_->setObjectName(QStringLiteral("lblFilesRead"));
    filesRead_->setWordWrap(true);
    filesRead_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    logFingerprint_ = new QLabel(this);
    logFingerprint_->setObjectName(QStringLiteral("lblLogFingerprint"));
    logFingerprint_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPushButton* checkButton = makeButton(this, "cmdCheck", "C&heck");
    copyButton_ = makeButton(this, "cmdCopy", "&Use a Copy...");
    // check enables it only for a draw whose database has changed or is missing, or that already
    // has a copy.
    copyButton_->setEnabled(false);
    QPushButton* certificateButton = makeButton(this, "cmdCertificate", "&Print Certificate");
    QPushButton* sealButton = makeButton(this, "cmdSeal", "&Seal a Draw...");
    QPushButton* runButton = makeButton(this, "cmdRunSealed", "&Run Sealed Draw...");
    QPushButton* prizeButton = makeButton(this, "cmdPrizeDraw", "Pri&ze Draw...");
    QPushButton* closeButton = makeButton(this, "cmdClose", "&Close");

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b :
         {checkButton, copyButton_, certificateButton, sealButton, runButton, prizeButton,
          closeButton})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(draws_, 1);
    layout->addWidget(verdict_);
    layout->addWidget(filesRead_);
    layout->addWidget(logFingerprint_);
    layout->addLayout(buttons);
    resize(760, 420);

    connect(checkButton, &QPushButton::clicked, this, &DrawCheckWindow::check);
    connect(copyButton_, &QPushButton::clicked, this, &DrawCheckWindow::useCopy);
    connect(certificateButton, &QPushButton::clicked, this, &DrawCheckWindow::printCertificate);
    connect(sealButton, &QPushButton::clicked, this, &DrawCheckWindow::seal);
    connect(runButton, &QPushButton::clicked, this, &DrawCheckWindow::runSealed);
    connect(prizeButton, &QPushButton::clicked, this,
            [] { showSingle<PrizeDrawWindow>([] { return new PrizeDrawWindow; }); });
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    // check reads the current item, not the item that was clicked.
    connect(draws_, &QTreeWidget::itemDoubleClicked, this, &DrawCheckWindow::check);
    pressOnEscape(this, closeButton);
    // The table is filled before the window is first shown.
    list();
}

void DrawCheckWindow::list() {
    draws_->clear();
    // The log is read afresh: a verdict from before may no longer hold.
    checkedDraw_ = 0;
    // The fingerprint is refreshed each time the window lists or checks, so it matches the log as
    // it is now.
    showLogFingerprint();
    guarded(this, [&] {
        FileSystem& files = *appState().files;
        // Passes no copy lookup and -1 as the draw, whereas check passes its copies and the chosen
        // draw.
        const DrawLogCheck log = checkDrawLog(files, files.absolutePath(kDrawLogName), nullptr, -1);
        const std::map<std::int64_t, QString> standing = waitingStanding(files);
        for (const DrawCheck& draw : log.draws) {
            // Waiting sealed draws and draws with no logged outcome get fixed words in the Outcome
            // column instead of an empty cell.
            auto* item = new QTreeWidgetItem(
                draws_, {QString::number(draw.draw), QString::fromStdString(draw.time),
                         QString::fromStdString(draw.database), QString::number(draw.asked),
                         draw.waiting         ? QStringLiteral("sealed, not drawn yet")
                         : draw.outcome.empty() ? QStringLiteral("never finished")
                                                : QString::fromStdString(draw.outcome)});
            // The draw number is kept in the row's user data, and chosenDraw and chooseAndCheck
            // read it back from there.
            item->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(draw.draw));
            // Only waiting sealed draws have a standing, so the last column stays empty for every
            // other draw.
            if (const auto found = standing.find(draw.draw); found != standing.end())
                item->setText(5, found->second);
        }
        // Text of the log that is no entry stays in view, whichever draw is
        // checked.
        const QString damage = shownProblems(log.problems);
        // An empty log with no damage gets a sentence; otherwise the verdict shows the log's
        // problems, or nothing at all, until a draw is checked.
        verdict_->setText(log.draws.empty() && damage.isEmpty()
                              ? QStringLiteral("No draw has been made in this folder yet.")
                              : damage);
        filesRead_->clear();
        // The last row is made current, so Check, Print Certificate and Run Sealed Draw act on it
        // without a click.
        if (!log.draws.empty())
            draws_->setCurrentItem(draws_->topLevelItem(draws_->topLevelItemCount() - 1));
        for (int column = 0; column < draws_->columnCount(); ++column)
            draws_->resizeColumnToContents(column);
    });
}

std::int64_t DrawCheckWindow::chosenDraw() const {
    const QTreeWidgetItem* item = draws_->currentItem();
    // No current row gives 0, which every caller treats as no draw chosen.
    return item ? item->data(0, Qt::UserRole).toLongLong() : 0;
}

void DrawCheckWindow::check() {
    const std::int64_t draw = chosenDraw();
    if (draw == 0) {
        dialogs().message(this, QStringLiteral("Choose a draw to check."));
        return;
    }
    showLogFingerprint();
    guarded(this, [&] {
        // Returns the copy chosen for draw n, or an empty string when none was chosen.
        const auto copyFor = [this](std::int64_t n) {
            const auto found = copies_.find(n);
            return found == copies_.end() ? std::string() : found->second;
        };
        // The whole log is checked again, but only the entry for the chosen draw updates the
        // window. If that draw is no longer in the log, nothing changes and checkedDraw_ keeps its
        // earlier value.
        const DrawLogCheck log = checkDrawLog(*appState().files, kDrawLogName, copyFor, draw);
        for (const DrawCheck& result : log.draws) {
            if (result.draw != draw) continue;
            checkedDraw_ = draw;
            checkedVerdict_ = result.verdict;
            checkedWaiting_ = result.waiting;
            QString text = QString::fromStdString(result.verdict);
            // A chosen copy takes precedence over the hints about a changed or missing database.
            if (copies_.contains(draw))
                text += QStringLiteral("\n(Checked against %1.)")
                            .arg(QString::fromStdString(copies_[draw]));
            else if (result.databaseChanged)
                text += QStringLiteral("\nThe database has changed since the draw: choose \"Use a "
                                       "Copy...\" to check it against a copy from before.");
            else if (result.databaseMissing)
                text += QStringLiteral("\nChoose \"Use a Copy...\" to check it against a copy of "
                                       "the database it was drawn from.");
            const QString problems = shownProblems(log.problems);
            if (!problems.isEmpty()) text += QLatin1Char('\n') + problems;
            verdict_->setText(text);
            QStringList read;
            for (const std::string& name : log.filesRead) read << QString::fromStdString(name);
            filesRead_->setText(QStringLiteral("Files read: %1.").arg(read.join(QStringLiteral(", "))));
            // The button stays enabled once a copy exists, so the user can pick a different one.
            copyButton_->setEnabled(result.databaseChanged || result.databaseMissing ||
                                    copies_.contains(draw));
        }
    });
}

void DrawCheckWindow::useCopy() {
    const std::int64_t draw = chosenDraw();
    if (draw == 0) return;
    const QString chosen = dialogs().openFileName(
        this, QStringLiteral("A Copy of the Database from before Draw %1").arg(draw),
        QStringLiteral("dat"), QString());
    // Cancelling keeps any copy chosen before.
    if (chosen.isEmpty()) return;
    // Replaces any earlier copy for the same draw and checks again with it; copies last as long as
    // the window does.
    copies_[draw] = chosen.toStdString();
    check();
}

void DrawCheckWindow::printCertificate() {
    const std::int64_t draw = chosenDraw();
    if (draw == 0) {
        dialogs().message(this, QStringLiteral("Choose a draw to certify."));
        return;
    }
    printCertificateOf(draw);
}

void DrawCheckWindow::chooseAndCheck(std::int64_t draw) {
    // Skips the check when this draw was the one checked last; list resets checkedDraw_ to 0, so
    // the first check after a listing always runs.
    if (checkedDraw_ == draw) return;
    // If no row holds the draw, the current row stays as it is and check runs on it;
    // printCertificateOf catches this by comparing checkedDraw_.
    for (int row = 0; row < draws_->topLevelItemCount(); ++row)
        if (draws_->topLevelItem(row)->data(0, Qt::UserRole).toLongLong() == draw)
            draws_->setCurrentItem(draws_->topLevelItem(row));
    check();
}

void DrawCheckWindow::printCertificateOf(std::int64_t draw) {
    chooseAndCheck(draw);
    // Stops when the check did not settle on this draw, for example when the draw is no longer in
    // the log.
    if (checkedDraw_ != draw) return;
    // Before its run a sealed draw has its notice, not a certificate.
    if (checkedWaiting_) {
        printNoticeOf(draw);
        return;
    }
    // The report is shown only when writing it succeeded.
    if (guarded(this, [&] {
            FileSystem& files = *appState().files;
            // The certificate quotes the draw log, which is UTF-8.
            ReportWriter report(files, kCertificateName, ReportText::Utf8);
            for (const std::string& line :
                 drawCertificate(files, files.absolutePath(kDrawLogName), draw, checkedVerdict_))
                report.line(line);
            report.close();
        }))
        showReport(this, kCertificateName);
}

void DrawCheckWindow::printNoticeOf(std::int64_t draw) {
    // When called from printCertificateOf the draw has already been checked, so chooseAndCheck
    // returns at once.
    chooseAndCheck(draw);
    std::optional<SealedDraw> sealed;
    // If the lookup fails there is nothing to print, so the method ends here.
    if (!guarded(this, [&] { sealed = findSealedDraw(*appState().files, kDrawLogName, draw); }))
        return;
    // findSealedDraw gives no value for a draw that was not sealed in advance.
    if (!sealed) {
        dialogs().message(this, QStringLiteral("Draw %1 was not sealed in advance: it has no "
                                               "notice. Print its certificate instead.")
                                    .arg(draw));
        return;
    }
    if (guarded(this, [&] {
            FileSystem& files = *appState().files;
            // The notice quotes the draw log, which is UTF-8.
            ReportWriter report(files, kNoticeName, ReportText::Utf8);
            for (const std::string& line : sealNotice(*sealed, files.absolutePath(kDrawLogName)))
                report.line(line);
            report.close();
        }))
        showReport(this, kNoticeName);
}

void DrawCheckWindow::seal() {
    AppState& state = appState();
    // No answers means the user cancelled, and nothing is sealed.
    const std::optional<SealAnswers> answers = askSealAnswers(
        this, QString::fromStdString(state.files->absolutePath(state.databasePath)));
    if (!answers) return;
    SealedDraw sealed;
    // The busy cursor lives only inside the lambda, so it is already gone when guarded shows any
    // failure message with this caption.
    if (!guarded(this, QStringLiteral("The draw was not sealed."), [&] {
            const BusyCursor busy;
            sealed = sealDraw(
                sealRequest(answers->count, answers->source, answers->numbers, answers->limits));
        }))
        return;
    // The new seal is now in the log, so the table is refilled and the listeners of logChanged are
    // told.
    list();
    emit DrawSignals::instance().logChanged();
    // The seal window is a child of this one, and its print request comes back to printNoticeOf
    // for the new draw.
    auto* notice = new SealWindow(sealed, this);
    connect(notice, &SealWindow::printRequested, this, &DrawCheckWindow::printNoticeOf);
    notice->show();
}

void DrawCheckWindow::showLogFingerprint() {
    const LogFingerprintText text = drawLogFingerprintText();
    logFingerprint_->setText(text.shown);
    logFingerprint_->setAccessibleName(text.spoken);
}

void DrawCheckWindow::runSealed() {
    const std::int64_t draw = chosenDraw();
    if (draw == 0) {
        dialogs().message(this, QStringLiteral("Choose the sealed draw to run."));
        return;
    }
    SealedRunCheck check;
    if (!guarded(this, [&] {
            const BusyCursor busy;
            const AppState& state = appState();
            // Checks the chosen draw against the current database; a non-empty refusal says why it
            // cannot run.
            check = checkSealedRun(*state.files, kDrawLogName, draw, state.databasePath);
        }))
        return;
    if (!check.refusal.empty()) {
        dialogs().message(this, QString::fromStdString(check.refusal) + QLatin1Char('.'));
        return;
    }
    // With no refusal, check.sealed holds the seal; the public value is asked for next, and
    // cancelling ends the command here.
    const std::optional<QString> typed = askPublicValue(this, *check.sealed);
    if (!typed) return;
    // This window does not run the draw itself: it emits the request with the count and prizes
    // taken from the seal, then lists the table again.
    emit DrawSignals::instance().runSealedRequested(draw, check.sealed->asked, *typed,
                                                    check.sealed->prizes);
    list();
}

}  // namespace raffolo
