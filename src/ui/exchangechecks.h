#pragma once
// The eleven check boxes Check1 to Check11 that the import and the export
// windows share, with their captions from ExchangeFields.

#include <array>

#include "exchange/exchangefields.h"

class QCheckBox;
class QWidget;

namespace raffolo {

class TwipsLayout;

class ExchangeChecks {
public:
    // Creates the boxes on `window`: Check1-5 down the left column, Check6-10
    // down the right at the same tops, Check11 below the right column.
    ExchangeChecks(QWidget* window, TwipsLayout& layout, int leftColumn, int rightColumn,
                   const std::array<int, 5>& tops, int codeTop);

    ExchangeTicks ticks() const;
    void untickAll();
    QCheckBox* box(int fieldCode) const { return boxes_[static_cast<std::size_t>(fieldCode - 1)]; }

private:
    std::array<QCheckBox*, kExchangeFieldCount> boxes_{};
};

}  // namespace raffolo
