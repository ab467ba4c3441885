#include "ui/searchwindow.h"

#include <QCollator>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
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
    if (!guarded(this, [&] {
            const BusyCursor busy;
            found = searchPeople(*state.files, state.databasePath, toFileText(searchBox_->text()),
                                 state.currentPerson);
        }))
        return;
    const BusyCursor busy;
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(found.size()));
    for (const std::string& item : found) texts.append(toQString(item));
    addSorted(std::move(texts));
}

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
    for (qsizetype i = 0; i < all.size(); ++i) keys.emplace_back(collator.sortKey(all[i]), i);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    QStringList sorted;
    sorted.reserve(all.size());
    for (const auto& key : keys) sorted.append(all[key.second]);

    const QSignalBlocker quiet(lbResults_);
    lbResults_->setUpdatesEnabled(false);
    lbResults_->clear();
    lbResults_->addItems(sorted);
    lbResults_->setUpdatesEnabled(true);
}

void SearchWindow::choose(QListWidgetItem* item) {
    if (chosen_ || item == nullptr) return;
    const std::int32_t number = recordNumberOfItem(toFileText(item->text()));
    if (!guarded(this, [&] { chooseForEditing(appState(), number); })) return;
    chosen_ = true;
    close();
    if (mainWindow_) showAndRaise(mainWindow_);
}

}  // namespace raffolo
