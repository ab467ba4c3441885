/*
 * The Locate window. Search runs searchPeople on the current database with the typed beginning of
 * a last name and merges the lines it finds into the list in collated order, widening the window
 * until the widest line fits. A click or Enter on a line reads that line's record number, chooses
 * it for editing, closes the window and raises the main window. Every activation empties both the
 * list and the search box. A failure in searching or choosing goes through guarded and leaves the
 * window as it was.
 */
#include "ui/searchwindow.h"

#include <QCollator>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <algorithm>

#include "commands/locate.h"
#include "ui/activationtracker.h"
#include "ui/busycursor.h"
#include "ui/errorboundary.h"
#include "ui/growingwindow.h"
#include "ui/session.h"
#include "ui/text.h"
#include "ui/twipslayout.h"
#include "ui/uistyle.h"
#include "ui/windowbehaviour.h"

namespace raffolo {

namespace {
// The same text serves as the label and, without its final colon, as the search box's accessible
// name.
const char* const kPrompt = "Enter all or part of last name to search for <blank> for all:";

// The platform's case-insensitive alphabetical order, so that an accented
// name stands beside its plain neighbours. The C locale has no alphabet of
// its own (Qt would compare character codes): it gets the neutral one.
QCollator listCollator() {
    QLocale locale = QLocale::system();
    if (locale.language() == QLocale::C) locale = QLocale(QLocale::English);
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

}  // namespace

SearchWindow::SearchWindow(QWidget* mainWindow) : mainWindow_(mainWindow) {
    setObjectName(QStringLiteral("frmSearch"));
    setWindowTitle(QStringLiteral("Search"));
    setAttribute(Qt::WA_DeleteOnClose);
    createControls();
    // The tracker calls activate on each activation, so results from an earlier visit never
    // survive a return to the window.
    ActivationTracker::instance().track(this, [this] { activate(); });
}

void SearchWindow::createControls() {
    TwipsLayout layout(this);

    auto* heading = new QLabel(QStringLiteral("Locate Person"), this);
    heading->setObjectName(QStringLiteral("Label1"));
    styleHeading(heading, kLargeHeading);
    layout.placeLabel(heading, 2760, 0);

    auto* rule = new QFrame(this);
    rule->setObjectName(QStringLiteral("Line1"));
    rule->setFrameShape(QFrame::HLine);
    layout.place(rule, 0, 345, 7560, 30);

    auto* prompt = new QLabel(QString::fromLatin1(kPrompt), this);
    prompt->setObjectName(QStringLiteral("Label2"));
    layout.placeLabel(prompt, 120, 600);
    searchBox_ = new QLineEdit(this);
    searchBox_->setObjectName(QStringLiteral("Text1"));
    searchBox_->setAccessibleName(QString::fromLatin1(kPrompt).chopped(1));
    prompt->setBuddy(searchBox_);
    layout.place(searchBox_, 4320, 600, 3135, 285);

    lbResults_ = new QListWidget(this);
    lbResults_->setObjectName(QStringLiteral("lbResults"));
    lbResults_->setAccessibleName(QStringLiteral("People found"));
    lbResults_->setSelectionMode(QAbstractItemView::SingleSelection);
    lbResults_->setUniformItemSizes(true);
    // The fixed-width font is what lets showWidestLine take the line with the most characters as
    // the widest.
    QFont fixed(QStringLiteral("Monospace"));
    fixed.setStyleHint(QFont::TypeWriter);
    lbResults_->setFont(fixed);
    layout.place(lbResults_, 120, 1080, 7335, 4740);

    QPushButton* search = makeButton(this, "Command1", "&Search");
    layout.place(search, 120, 6000, 1215, 255);
    auto* hint = new QLabel(QStringLiteral("Double-Click name to select for editing."), this);
    hint->setObjectName(QStringLiteral("Label3"));
    layout.placeLabel(hint, 2400, 6000);
    QPushButton* cancel = makeButton(this, "Command2", "&Cancel");
    layout.place(cancel, 6240, 6000, 1215, 255);
    layout.finish(7575, 6360);
    letGrow(this, {{rule, GrowsWide},
                   {searchBox_, GrowsWide},
                   {lbResults_, Grows},
                   {search, MovesDown},
                   {hint, MovesDown},
                   {cancel, MovesRight | MovesDown}});
    tipCutLines(lbResults_);

    setTabOrder(searchBox_, lbResults_);
    setTabOrder(lbResults_, search);
    setTabOrder(search, cancel);

    connect(search, &QPushButton::clicked, this, &SearchWindow::search);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    pressOnEscape(this, cancel);
    // The arrow keys only move through the list; a click, or Enter on the
    // highlighted item, chooses.
    connect(lbResults_, &QListWidget::itemClicked, this, &SearchWindow::choose);
    connect(lbResults_, &QListWidget::itemActivated, this, &SearchWindow::choose);
}

void SearchWindow::activate() {
    lbResults_->clear();
    searchBox_->clear();
    searchBox_->setFocus();
}

void SearchWindow::search() {
    AppState& state = appState();
    std::vector<std::string> found;
    // When the search throws, guarded reports false and the list keeps its items. The first busy
    // cursor covers only the search itself.
    if (!guarded(this, [&] {
            const BusyCursor busy;
            found = searchPeople(*state.files, state.databasePath, toFileText(searchBox_->text()),
                                 state.currentPerson);
        }))
        return;
    // A second busy cursor covers the conversion and the sort, which can be long for a large
    // result.
    const BusyCursor busy;
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(found.size()));
    for (const std::string& item : found) texts.append(toQString(item));
    addSorted(std::move(texts));
}

// Results accumulate across searches. Existing items and the new ones are sorted together,
// duplicates included. For example, a list holding "Brown" plus a new "adams" becomes "adams",
// "Brown" under the case-insensitive collator.
void SearchWindow::addSorted(QStringList texts) {
    if (texts.isEmpty()) return;
    QStringList all;
    all.reserve(lbResults_->count() + texts.size());
    for (int row = 0; row < lbResults_->count(); ++row) all.append(lbResults_->item(row)->text());
    all.append(texts);
    // One sort key per text rather than collating at every comparison.
    const QCollator collator = listCollator();
    std::vector<std::pair<QCollatorSortKey, qsizetype>> keys;
    keys.reserve(static_cast<std::size_t>(all.size()));
    // Each key keeps the index of its text, so after sorting the keys the texts are picked back by
    // index; the stable sort keeps equal texts in the order they were added.
    for (qsizetype i = 0; i < all.size(); ++i) keys.emplace_back(collator.sortKey(all[i]), i);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    QStringList sorted;
    sorted.reserve(all.size());
    for (const auto& key : keys) sorted.append(all[key.second]);

    // While the list is emptied and refilled, its signals are blocked and repainting is off.
    const QSignalBlocker quiet(lbResults_);
    lbResults_->setUpdatesEnabled(false);
    lbResults_->clear();
    lbResults_->addItems(sorted);
    lbResults_->setUpdatesEnabled(true);
    showWidestLine(sorted);
}

void SearchWindow::showWidestLine(const QStringList& lines) {
    // The items are of one fixed-width font: the longest is the widest.
    if (lines.isEmpty()) return;
    // When several lines tie for length, the first of them counts as the longest.
    qsizetype longest = 0;
    for (qsizetype i = 1; i < lines.size(); ++i)
        if (lines[i].size() > lines[longest].size()) longest = i;
    // The text's margins, two characters to spare, the frame and the
    // vertical scroll bar.
    const int margins =
        2 * (lbResults_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, lbResults_) +
             1) +
        2 * lbResults_->fontMetrics().averageCharWidth() +
        2 * lbResults_->frameWidth() +
        lbResults_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, lbResults_);
    // For example, a 400-pixel line with 40 pixels of margins in a 380-pixel list lacks 60 pixels,
    // and the window grows by 60. A result of zero or less returns at once, so the window never
    // narrows.
    const int lacking =
        lbResults_->fontMetrics().horizontalAdvance(lines[longest]) + margins - lbResults_->width();
    if (lacking <= 0) return;
    // Wider, as far as the screen allows; a line still cut shows whole in
    // its tooltip.
    const QRect area = screen()->availableGeometry();
    const QRect frame = frameGeometry();
    // The width is capped so that the whole frame, its decoration included, still fits the
    // screen's available area.
    const int wider = std::min(width() + lacking, area.width() - (frame.width() - width()));
    resize(wider, height());
    // QRect's right() is left plus width minus one, hence the +1 when the window is moved left to
    // end at the area's edge; it is never moved past the area's left.
    if (frameGeometry().right() > area.right())
        move(std::max(area.left(), area.right() - frameGeometry().width() + 1), y());
}

void SearchWindow::choose(QListWidgetItem* item) {
    // A null item is ignored, and so is any item once a choice has been made.
    if (chosen_ || item == nullptr) return;
    const std::int32_t number = recordNumberOfItem(toFileText(item->text()));
    // When choosing fails, chosen_ stays false and the window stays open, so another line can be
    // tried.
    if (!guarded(this, [&] { chooseForEditing(appState(), number); })) return;
    chosen_ = true;
    close();
    // mainWindow_ is a QPointer, so it is null if the main window has already been destroyed, and
    // nothing is raised then.
    if (mainWindow_) showAndRaise(mainWindow_);
}

}  // namespace raffolo
