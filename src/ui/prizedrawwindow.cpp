/*
 * Runs the operator's prize draw window. The constructor builds the controls and wires them to the
 * buttons, to the shared DrawSignals and to screen changes. The window does not draw anyone
 * itself: drawNow emits runPrizeDrawRequested, and the result comes back through prizeDrawRun into
 * showDraw, which reads the draw from the draw log into draw_. showResults rebuilds the tree from
 * draw_ or sealed_, and showOnRoomScreen copies the same state to the room's screen when one is
 * open. seal stores a SealedDraw and clears draw_; markAbsent records a replacement and then reads
 * the draw again.
 */
#include "ui/prizedrawwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "pick/drawreports.h"
#include "pick/winnersnotice.h"
#include "records/programfiles.h"
#include "reports/reportwriter.h"
#include "text/datetext.h"
#include "ui/busycursor.h"
#include "ui/dialogs.h"
#include "ui/drawrequests.h"
#include "ui/drawsignals.h"
#include "ui/errorboundary.h"
#include "ui/prizelisteditor.h"
#include "ui/reportviewer.h"
#include "ui/roomscreen.h"
#include "ui/sealquestions.h"
#include "ui/sealwindow.h"
#include "ui/session.h"
#include "ui/text.h"
#include "ui/uistyle.h"
#include "ui/windowbehaviour.h"

namespace raffolo {

namespace {

// Report files, both written through the program's FileSystem and then opened with showReport: the
// winners' notice by writeNotice, and the sealed draw's notice by seal's print request.
constexpr const char* kWinnersNoticeName = "winners.txt";
constexpr const char* kSealNoticeName = "drawnotice.txt";

// Roles for the data kept in column 0 of each person's row, numbered upwards from Qt::UserRole.
// markAbsent reads all three: the prize number, the person's record, and Holds, which marks the
// person who holds the prize now.
enum ItemData { PrizeNumber = Qt::UserRole, Record, Holds };

// For example, 1 gives "1 winner" and 3 gives "3 winners".
QString winnersText(std::int64_t n) {
    return n == 1 ? QStringLiteral("1 winner") : QStringLiteral("%1 winners").arg(n);
}

// The person's name as noticeName gives it with false as its second argument, converted to a
// QString for the tree.
QString noticeNameText(const DrawnPerson& person) {
    return toQString(noticeName(person, false));
}

// Adds a child row under parent with the name and how the person was called. The prize is 0 for
// reserves. markAbsent refuses any row whose Holds is false, so it refuses reserves and absent
// holders.
QTreeWidgetItem* personItem(QTreeWidgetItem* parent, const DrawnPerson& person,
                            const QString& called, std::int64_t prize, bool holds) {
    auto* item = new QTreeWidgetItem(parent, {noticeNameText(person), called});
    item->setData(0, PrizeNumber, QVariant::fromValue<qlonglong>(prize));
    item->setData(0, Record, QVariant::fromValue<qlonglong>(person.record));
    item->setData(0, Holds, holds);
    return item;
}

// The notice's lines as a page to print: the first as its heading.
QString noticePage(const std::vector<std::string>& lines) {
    QString html = QStringLiteral("<html><body>");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Escaping keeps a name containing "<" or "&" printing as text rather than as markup.
        const QString text = toQString(lines[i]).toHtmlEscaped();
        // Only the first line becomes the heading. Every later line is a paragraph with no margin
        // and pre-wrap, so its spacing is kept, and the trailing &nbsp; stops an empty line from
        // collapsing to nothing.
        if (i == 0)
            html += QStringLiteral("<h2>%1</h2>").arg(text);
        else
            html += QStringLiteral("<p style=\"margin:0; white-space:pre-wrap\">%1&nbsp;</p>").arg(text);
    }
    return html + QStringLiteral("</body></html>");
}

}  // namespace

// The Qt::Window flag makes this a top-level window even when it has a parent. WA_DeleteOnClose
// destroys it on close, so draw_ and sealed_ are lost when it closes.
PrizeDrawWindow::PrizeDrawWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("frmPrizeDraw"));
    setWindowTitle(QStringLiteral("Raffolo Prize Draw"));
    setAttribute(Qt::WA_DeleteOnClose);

    event_ = new QLineEdit(this);
    event_->setObjectName(QStringLiteral("txtEvent"));
    event_->setAccessibleName(QStringLiteral("Event"));
    auto* eventLabel = new QLabel(QStringLiteral("&Event:"), this);
    eventLabel->setBuddy(event_);
    editor_ = new PrizeListEditor(this);
    QPushButton* drawButton = makeButton(this, "cmdDrawNow", "&Draw Now",
                                         "Draw the prizes and the reserves now, from the current "
                                         "database.");
    QPushButton* sealButton = makeButton(this, "cmdSealPrizes", "&Seal...",
                                         "Seal this prize draw in advance; it runs from the Draws "
                                         "window once its public value is known.");

    // Each prize is a top-level row with its people as children, followed by a "Reserves" row when
    // the draw has reserves.
    results_ = new QTreeWidget(this);
    results_->setObjectName(QStringLiteral("lstPrizeResults"));
    results_->setAccessibleName(QStringLiteral("Prizes, winners and reserves"));
    results_->setHeaderLabels({QStringLiteral("Prize and person"), QStringLiteral("Called as")});
    results_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    auto* resultsLabel = new QLabel(QStringLiteral("Winners and reser&ves:"), this);
    resultsLabel->setBuddy(results_);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("lblPrizeStatus"));
    status_->setWordWrap(true);
    // The status and the fingerprint can be selected with the mouse, so a sealed draw's
    // fingerprint can be copied from them.
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    logFingerprint_ = new QLabel(this);
    logFingerprint_->setObjectName(QStringLiteral("lblLogFingerprint"));
    logFingerprint_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    QPushButton* absentButton = makeButton(this, "cmdMarkAbsent", "Mark A&bsent...",
                                           "The chosen winner is absent: the next in line takes "
                                           "the prize.");
    screens_ = new QComboBox(this);
    screens_->setObjectName(QStringLiteral("cboScreen"));
    screens_->setAccessibleName(QStringLiteral("Screen for the room"));
    auto* screenLabel = new QLabel(QStringLiteral("Scree&n:"), this);
    screenLabel->setBuddy(screens_);
    QPushButton* roomButton = makeButton(this, "cmdRoomScreen", "R&oom Screen");
    QPushButton* noticeButton = makeButton(this, "cmdWinnersNotice", "Winners' No&tice");
    QPushButton* printButton = makeButton(this, "cmdPrintNotice", "&Print Notice...");
    masked_ = new QCheckBox(QStringLiteral("Mas&ked, for public posting"), this);
    masked_->setObjectName(QStringLiteral("chkMasked"));
    masked_->setToolTip(QStringLiteral("Each winner as a first name, the initial of the last name "
                                       "and a city."));
    QPushButton* closeButton = makeButton(this, "cmdClose", "&Close");

    auto* eventRow = new QHBoxLayout;
    eventRow->addWidget(eventLabel);
    eventRow->addWidget(event_, 1);
    auto* drawRow = new QHBoxLayout;
    drawRow->addWidget(drawButton);
    drawRow->addWidget(sealButton);
    drawRow->addStretch();
    auto* afterRow = new QHBoxLayout;
    afterRow->addWidget(absentButton);
    afterRow->addStretch();
    afterRow->addWidget(screenLabel);
    afterRow->addWidget(screens_);
    afterRow->addWidget(roomButton);
    auto* noticeRow = new QHBoxLayout;
    noticeRow->addWidget(noticeButton);
    noticeRow->addWidget(printButton);
    noticeRow->addWidget(masked_);
    noticeRow->addStretch();
    noticeRow->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(eventRow);
    layout->addWidget(editor_, 2);
    layout->addLayout(drawRow);
    layout->addWidget(resultsLabel);
    layout->addWidget(results_, 3);
    layout->addWidget(status_);
    layout->addLayout(afterRow);
    layout->addLayout(noticeRow);
    layout->addWidget(logFingerprint_);
    // As large as it asks, within the screen it opens on.
    const QRect room = screen()->availableGeometry();
    // Uses the screen the window opens on. On a 1366 x 768 area this gives min(760, 1326) = 760 by
    // min(680, 708) = 680; on an 800 x 600 area it gives 760 by 540.
    resize(std::min(760, room.width() - 40), std::min(680, room.height() - 60));

    connect(drawButton, &QPushButton::clicked, this, &PrizeDrawWindow::drawNow);
    connect(sealButton, &QPushButton::clicked, this, &PrizeDrawWindow::seal);
    connect(absentButton, &QPushButton::clicked, this, &PrizeDrawWindow::markAbsent);
    connect(roomButton, &QPushButton::clicked, this, &PrizeDrawWindow::openRoomScreen);
    connect(noticeButton, &QPushButton::clicked, this, &PrizeDrawWindow::writeNotice);
    connect(printButton, &QPushButton::clicked, this, &PrizeDrawWindow::printNotice);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    // Typing in the event title updates an open room screen as the operator types.
    connect(event_, &QLineEdit::textChanged, this, &PrizeDrawWindow::showOnRoomScreen);
    // prizeDrawRun carries a finished prize draw's number into showDraw. logChanged refreshes the
    // fingerprint whenever any window moves the draw log.
    connect(&DrawSignals::instance(), &DrawSignals::prizeDrawRun, this, &PrizeDrawWindow::showDraw);
    connect(&DrawSignals::instance(), &DrawSignals::logChanged, this,
            &PrizeDrawWindow::showLogFingerprint);
    // The screen list is rebuilt whenever a monitor or projector is attached or removed.
    connect(qApp, &QGuiApplication::screenAdded, this, &PrizeDrawWindow::listScreens);
    connect(qApp, &QGuiApplication::screenRemoved, this, &PrizeDrawWindow::listScreens);
    pressOnEscape(this, closeButton);
    // draw_ and sealed_ start empty, so the status first reads "No prize has been drawn yet."
    listScreens();
    showLogFingerprint();
    showResults();
}

// The list counts as drawable when prizeListProblem returns an empty string. Otherwise the problem
// is shown with "Nothing was drawn or sealed." and nothing is returned.
std::optional<PrizeList> PrizeDrawWindow::drawableList() {
    const PrizeList list = editor_->list();
    const std::string problem = prizeListProblem(list);
    if (problem.empty()) return list;
    dialogs().message(this, QStringLiteral("%1. Nothing was drawn or sealed.").arg(toQString(problem)));
    return std::nullopt;
}

void PrizeDrawWindow::drawNow() {
    const std::optional<PrizeList> list = drawableList();
    if (!list) return;
    // The main window runs it as a pick; showDraw() hears when it is made.
    emit DrawSignals::instance().runPrizeDrawRequested(*list, this);
    // The fingerprint is refreshed here as well, since a pick that was stopped or picked nobody
    // sends no prizeDrawRun.
    showLogFingerprint();
}

void PrizeDrawWindow::seal() {
    const std::optional<PrizeList> list = drawableList();
    if (!list) return;
    // askSealAnswers is given the number of people the list needs; an empty answer means the user
    // backed out.
    const std::optional<SealAnswers> answers = askSealAnswers(this, list->people());
    if (!answers) return;
    SealedDraw sealed;
    // On failure guarded shows the message and the return leaves sealed_ and draw_ as they were.
    if (!guarded(this, QStringLiteral("The prize draw was not sealed."), [&] {
            const BusyCursor busy;
            sealed = sealDraw(sealRequest(answers->count, answers->source, answers->numbers,
                                          answers->limits, *list));
        }))
        return;
    // Sealing replaces whatever draw was shown here, so the status switches to the sealed draw's
    // fingerprint.
    sealed_ = sealed;
    draw_.reset();
    showResults();
    // Listeners such as this window's showLogFingerprint hear that the log has a new entry.
    emit DrawSignals::instance().logChanged();
    showOnRoomScreen();
    // The SealWindow is a child of this window, so Qt deletes it together with this window.
    auto* notice = new SealWindow(sealed, this);
    // The lambda holds its own copy of sealed, so it prints this draw's notice even after sealed_
    // has changed.
    connect(notice, &SealWindow::printRequested, this, [this, sealed] {
        if (guarded(this, [&] {
                FileSystem& files = *appState().files;
                // The notice quotes the draw log, which is UTF-8.
                ReportWriter report(files, kSealNoticeName, ReportText::Utf8);
                for (const std::string& line : sealNotice(sealed, files.absolutePath(kDrawLogName)))
                    report.line(line);
                report.close();
            }))
            showReport(this, kSealNoticeName);
    });
    notice->show();
}

void PrizeDrawWindow::showDraw(std::int64_t draw) {
    std::optional<PrizeDraw> read;
    // Read failures are reported by guarded with this message. A read that succeeds but yields
    // nothing means the draw exists but is not a prize draw.
    const bool wasRead = guarded(
        this,
        QStringLiteral("Draw %1 is in the draw log, but it could not be read back to show it.")
            .arg(draw),
        [&] {
            const AppState& state = appState();
            read = readPrizeDraw(*state.files, kDrawLogName, draw, state.databasePath);
        });
    // The fingerprint is refreshed whether the read worked or not.
    showLogFingerprint();
    if (!wasRead) return;
    if (!read) {
        dialogs().message(this, QStringLiteral("Draw %1 of the draw log %2 is not a prize draw.")
                                    .arg(draw)
                                    .arg(displayPath(kDrawLogName)));
        return;
    }
    draw_ = std::move(read);
    // A sealed draw that has now run is no longer waiting; a different sealed draw stays.
    if (sealed_ && sealed_->draw == draw) sealed_.reset();
    // The editor shows the list as it was drawn, replacing whatever was typed.
    editor_->setList(draw_->list);
    showResults();
    showOnRoomScreen();
    // The draw may have been run from the main window or the Draws window, so this window is
    // brought forward.
    showAndRaise(this);
}

void PrizeDrawWindow::showResults() {
    results_->clear();
    if (!draw_) {
        status_->setText(sealed_ ? QStringLiteral("Draw %1 is sealed; its fingerprint: %2. Run it "
                                                  "from the Draws window once its public value "
                                                  "is known.")
                                       .arg(sealed_->draw)
                                       .arg(QString::fromStdString(sealed_->fingerprint))
                                 : QStringLiteral("No prize has been drawn yet."));
        return;
    }
    // places[p] holds the places of prize p, in the order of draw_->list.prizes.
    const std::vector<std::vector<PrizePlace>> places = prizePlaces(*draw_);
    for (std::size_t p = 0; p < draw_->list.prizes.size(); ++p) {
        const Prize& prize = draw_->list.prizes[p];
        const auto number = static_cast<std::int64_t>(p) + 1;
        auto* prizeItem = new QTreeWidgetItem(
            results_, {QStringLiteral("%1. %2").arg(number).arg(toQString(prize.name)),
                       winnersText(prize.winners)});
        // For example: winner A is absent and reserve 2, B, replaces them; B is absent too and the
        // next in the draw, C, replaces B. The rows are then A "winner; absent: …" struck through,
        // B "replacement, reserve 2; absent: …" struck through, and C "replacement, next in the
        // draw".
        for (const PrizePlace& place : places[p]) {
            // Each absent holder stays, struck through, above whoever replaced them.
            const DrawnPerson* holder = &place.drawn;
            QString called = QStringLiteral("winner");
            for (const PrizeAbsence& absence : place.absences) {
                QTreeWidgetItem* item = personItem(
                    prizeItem, *holder,
                    QStringLiteral("%1; absent: %2").arg(called, toQString(absence.reason)), number,
                    false);
                QFont struck = item->font(0);
                struck.setStrikeOut(true);
                item->setFont(0, struck);
                called = absence.fromReserve > 0
                             ? QStringLiteral("replacement, reserve %1").arg(absence.fromReserve)
                             : QStringLiteral("replacement, next in the draw");
                holder = &absence.replacement;
            }
            // Only this last row of a place is marked Holds, so only the current holder can be
            // marked absent.
            personItem(prizeItem, *holder, called, number, true);
        }
    }
    if (!draw_->reserves.empty()) {
        auto* reserves = new QTreeWidgetItem(
            results_, {QStringLiteral("Reserves"), QStringLiteral("%1").arg(draw_->reserves.size())});
        for (std::size_t r = 0; r < draw_->reserves.size(); ++r) {
            const DrawnPerson& reserve = draw_->reserves[r];
            QString called = QStringLiteral("reserve %1, not called").arg(r + 1);
            // A reserve counts as called when any absence that did not fail named them as its
            // replacement.
            for (const PrizeAbsence& absence : draw_->absences)
                if (!absence.failed && absence.replacement.record == reserve.record)
                    called = QStringLiteral("reserve %1, called").arg(r + 1);
            personItem(reserves, reserve, called, 0, false);
        }
    }
    results_->expandAll();
    status_->setText(QStringLiteral("Draw %1, drawn at %2: %3 winners of %4 prizes and %5 reserves; "
                                    "%6 marked absent.")
                         .arg(draw_->draw)
                         .arg(QString::fromStdString(draw_->time))
                         .arg(draw_->list.winners())
                         .arg(draw_->list.prizes.size())
                         .arg(draw_->reserves.size())
                         .arg(draw_->absences.size()));
}

void PrizeDrawWindow::markAbsent() {
    if (!haveDraw()) return;
    const QTreeWidgetItem* item = results_->currentItem();
    if (!item || !item->data(0, Holds).toBool()) {
        dialogs().message(this, QStringLiteral("Choose the winner who is absent in the list of "
                                               "prizes."));
        return;
    }
    // The tree's text is tidied for the question: whitespace is collapsed and a trailing comma is
    // dropped.
    QString name = item->text(0).simplified();
    if (name.endsWith(QLatin1Char(','))) name.chop(1);
    const QString reason =
        dialogs()
            .inputBox(this,
                      QStringLiteral("Why is %1 absent? The reason goes into the draw log, and the "
                                     "next in line takes the prize.")
                          .arg(name),
                      QStringLiteral("Mark Absent"), QString())
            .trimmed();
    // A cancelled or blank reason changes nothing. mayChangeDatabase is asked only after the user
    // has given a reason.
    if (reason.isEmpty() || !mayChangeDatabase(this)) return;
    const AppState& state = appState();
    AbsenceRequest request;
    request.logPath = kDrawLogName;
    request.databasePath = state.databasePath;
    request.historyPath = kHistoryFileName;
    request.draw = draw_->draw;
    // The 1-based prize number that showResults stored on the row.
    request.prize = item->data(0, PrizeNumber).toLongLong();
    request.absentRecord = item->data(0, Record).toLongLong();
    request.reason = toFileText(reason);
    request.pickDate = dateText();
    request.files = state.files;
    // guarded's result is not needed, because the draw is read again below whether or not the
    // replacement was written.
    guarded(this, QStringLiteral("Nobody was called to replace %1.").arg(name), [&] {
        const BusyCursor busy;
        replaceAbsentWinner(request);
    });
    // Replaced or not, the log has moved on: what is shown is read again,
    // and whatever was drawn before stays.
    emit DrawSignals::instance().logChanged();
    // If the read fails, showDraw returns early and draw_ keeps the draw shown before.
    showDraw(draw_->draw);
}

bool PrizeDrawWindow::haveDraw() {
    if (draw_) return true;
    dialogs().message(this, QStringLiteral("No prize draw has been made in this window yet."));
    return false;
}

// The previous choice is kept by its text. The text includes the size, so a screen whose size has
// changed falls back to the default.
void PrizeDrawWindow::listScreens() {
    const QString chosen = screens_->currentText();
    screens_->clear();
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const QRect area = screens[i]->geometry();
        const QString name = screens[i]->name().isEmpty()
                                 ? QStringLiteral("Screen %1").arg(i + 1)
                                 : screens[i]->name();
        screens_->addItem(
            QStringLiteral("%1 (%2 x %3)").arg(name).arg(area.width()).arg(area.height()));
    }
    // A second screen, when one is attached: the projector, most likely.
    int index = screens_->findText(chosen);
    // The default is the second screen when there are two or more and this window sits on the
    // first; otherwise it is the first. With one screen the index is 0.
    if (index < 0) index = screens.size() > 1 && screens.front() == this->screen() ? 1 : 0;
    screens_->setCurrentIndex(index);
}

void PrizeDrawWindow::openRoomScreen() {
    // room_ is a QPointer, so it turns null once the RoomScreen is deleted, and a new one is
    // created here.
    if (!room_) room_ = new RoomScreen;
    showOnRoomScreen();
    const QList<QScreen*> screens = QGuiApplication::screens();
    const int index = screens_->currentIndex();
    // An index outside the current screens passes nullptr to showOn.
    room_->showOn(index >= 0 && index < screens.size() ? screens[index] : nullptr);
}

void PrizeDrawWindow::showOnRoomScreen() {
    // With no room screen open there is nothing to update.
    if (!room_) return;
    room_->setEvent(event_->text().trimmed());
    // Its opening keeps the fingerprints from before the draw.
    if (draw_)
        room_->setDraw(*draw_);
    else
        room_->setFingerprints(logFingerprint_->text(),
                               sealed_ ? QString::fromStdString(sealed_->fingerprint) : QString());
}

// The label shows one text and gives screen readers a separate spoken one.
void PrizeDrawWindow::showLogFingerprint() {
    const LogFingerprintText text = drawLogFingerprintText();
    logFingerprint_->setText(text.shown);
    logFingerprint_->setAccessibleName(text.spoken);
}

// The options are built fresh for each notice, so the event title, the Masked box and the date are
// read when the notice is made.
WinnersNoticeOptions PrizeDrawWindow::noticeOptions() const {
    WinnersNoticeOptions options;
    options.event = toFileText(event_->text().trimmed());
    options.date = dateText();
    options.logPath = appState().files->absolutePath(kDrawLogName);
    options.masked = masked_->isChecked();
    return options;
}

void PrizeDrawWindow::writeNotice() {
    if (!haveDraw()) return;
    if (guarded(this, [&] {
            // Written with ReportWriter's default text, unlike the sealed draw's notice, which is
            // written as UTF-8.
            ReportWriter report(*appState().files, kWinnersNoticeName);
            for (const std::string& line : winnersNotice(*draw_, noticeOptions())) report.line(line);
            report.close();
        }))
        showReport(this, kWinnersNoticeName);
}

void PrizeDrawWindow::printNotice() {
    if (!haveDraw()) return;
    QString page;
    // Building the page first lets guarded report a winnersNotice failure before any print dialog
    // opens.
    if (!guarded(this, [&] { page = noticePage(winnersNotice(*draw_, noticeOptions())); })) return;
    const QString failure =
        dialogs().printPage(this, QStringLiteral("Winners' notice of draw %1").arg(draw_->draw), page);
    // printPage returns an empty string on success; any other text is its reason for failing.
    if (!failure.isEmpty())
        dialogs().message(this, QStringLiteral("The winners' notice could not be printed: %1. "
                                               "\"Winners' Notice\" writes it to %2 instead.")
                                    .arg(failure, displayPath(kWinnersNoticeName)));
}

}  // namespace raffolo
