/*
 * Edits a prize draw's PrizeList: a two-column table of prize names and winner counts, and a spin
 * box for the number of reserves. setList fills the table through insertRow and list reads it back
 * row by row. The table itself is the only copy, so the add, remove and move buttons act on its
 * rows directly.
 */
#include "ui/prizelisteditor.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/text.h"
#include "ui/uistyle.h"

namespace raffolo {

namespace {

constexpr int kNameColumn = 0;
constexpr int kWinnersColumn = 1;
// Upper bound of the reserves spin box; its range is 0 to this.
constexpr int kMostReserves = 100000;

}  // namespace

PrizeListEditor::PrizeListEditor(QWidget* parent) : QWidget(parent) {
    prizes_ = new QTableWidget(0, 2, this);
    prizes_->setObjectName(QStringLiteral("lstPrizes"));
    prizes_->setAccessibleName(QStringLiteral("Prizes, in the order drawn"));
    prizes_->setHorizontalHeaderLabels({QStringLiteral("Prize"), QStringLiteral("Winners")});
    prizes_->horizontalHeader()->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
    prizes_->horizontalHeader()->setSectionResizeMode(kWinnersColumn,
                                                      QHeaderView::ResizeToContents);
    prizes_->setSelectionBehavior(QAbstractItemView::SelectRows);
    prizes_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the table instead of walking its cells, so the keyboard reaches the buttons and
    // the reserves box.
    prizes_->setTabKeyNavigation(false);
    auto* prizesLabel = new QLabel(QStringLiteral("Pri&zes, in the order drawn:"), this);
    prizesLabel->setBuddy(prizes_);

    reserves_ = new QSpinBox(this);
    reserves_->setObjectName(QStringLiteral("spnReserves"));
    reserves_->setRange(0, kMostReserves);
    reserves_->setAccessibleName(QStringLiteral("Reserves"));
    auto* reservesLabel = new QLabel(QStringLiteral("&Reserves, in rank order:"), this);
    reservesLabel->setBuddy(reserves_);

    QPushButton* addButton = makeButton(this, "cmdAddPrize", "&Add Prize");
    QPushButton* removeButton = makeButton(this, "cmdRemovePrize", "Re&move Prize");
    QPushButton* upButton = makeButton(this, "cmdPrizeUp", "Move &Up");
    QPushButton* downButton = makeButton(this, "cmdPrizeDown", "Move Do&wn");

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {addButton, removeButton, upButton, downButton}) buttons->addWidget(b);
    buttons->addStretch();
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(prizesLabel, 0, 0, 1, 2);
    layout->addWidget(prizes_, 1, 0);
    layout->addLayout(buttons, 1, 1);
    auto* reservesRow = new QHBoxLayout;
    reservesRow->addWidget(reservesLabel);
    reservesRow->addWidget(reserves_);
    reservesRow->addStretch();
    layout->addLayout(reservesRow, 2, 0, 1, 2);

    connect(addButton, &QPushButton::clicked, this, &PrizeListEditor::addPrize);
    connect(removeButton, &QPushButton::clicked, this, &PrizeListEditor::removePrize);
    // Up and Down share movePrize, with -1 and +1 as the step in rows.
    connect(upButton, &QPushButton::clicked, this, [this] { movePrize(-1); });
    connect(downButton, &QPushButton::clicked, this, [this] { movePrize(1); });
}

PrizeList PrizeListEditor::list() const {
    PrizeList list;
    for (int row = 0; row < prizes_->rowCount(); ++row) {
        // Either item may be null for a row without one; that row then reads as an empty name and
        // 0 winners.
        const QTableWidgetItem* name = prizes_->item(row, kNameColumn);
        const QTableWidgetItem* winners = prizes_->item(row, kWinnersColumn);
        list.prizes.push_back({toFileText(name ? name->text().trimmed() : QString()),
                               winners ? winners->data(Qt::EditRole).toLongLong() : 0});
    }
    list.reserves = reserves_->value();
    return list;
}

void PrizeListEditor::setList(const PrizeList& list) {
    // Clearing first leaves no rows from an earlier list; the spin box keeps the reserves within 0
    // to kMostReserves.
    prizes_->setRowCount(0);
    for (const Prize& prize : list.prizes)
        insertRow(prizes_->rowCount(), toQString(prize.name), prize.winners);
    reserves_->setValue(static_cast<int>(list.reserves));
}

void PrizeListEditor::insertRow(int row, const QString& name, std::int64_t winners) {
    prizes_->insertRow(row);
    prizes_->setItem(row, kNameColumn, new QTableWidgetItem(name));
    // A number: edited (F2, or typing over it) in a spin box.
    auto* count = new QTableWidgetItem;
    count->setData(Qt::EditRole, static_cast<int>(winners));
    prizes_->setItem(row, kWinnersColumn, count);
}

void PrizeListEditor::addPrize() {
    const int row = prizes_->rowCount();
    // The row is appended at the end and named by its position: with three rows the new one is
    // "Prize 4" with 1 winner, and its name cell is then opened for typing.
    insertRow(row, QStringLiteral("Prize %1").arg(row + 1), 1);
    prizes_->setCurrentCell(row, kNameColumn);
    prizes_->setFocus();
    prizes_->editItem(prizes_->item(row, kNameColumn));
}

void PrizeListEditor::removePrize() {
    const int row = prizes_->currentRow();
    if (row < 0) return;
    prizes_->removeRow(row);
    // The current row passes to the row that took the removed one's place, or to the new last row:
    // removing index 4 of 5 rows selects index 3.
    if (prizes_->rowCount() > 0)
        prizes_->setCurrentCell(std::min(row, prizes_->rowCount() - 1), kNameColumn);
}

void PrizeListEditor::movePrize(int by) {
    const int row = prizes_->currentRow();
    const int to = row + by;
    // Moving the first row up or the last row down does nothing, and so does moving with no
    // current row.
    if (row < 0 || to < 0 || to >= prizes_->rowCount()) return;
    // Because the row is read through list(), the moved name arrives trimmed and round-tripped
    // through file text. Removing it and then inserting at `to` moves row 2 up to row 1.
    const PrizeList now = list();
    const Prize moved = now.prizes[static_cast<std::size_t>(row)];
    prizes_->removeRow(row);
    insertRow(to, toQString(moved.name), moved.winners);
    prizes_->setCurrentCell(to, kNameColumn);
}

}  // namespace raffolo
