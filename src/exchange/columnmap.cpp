/*
 * Builds the column map from the ticked boxes: N empty columns, then each ticked field, in table
 * order, takes the first free column.
 */
#include "exchange/columnmap.h"

#include <algorithm>

namespace raffolo {

int tickedCount(const ExchangeTicks& ticks) {
    return static_cast<int>(std::count(ticks.begin(), ticks.end(), true));
}

ColumnMap assignColumns(const ExchangeTicks& ticks) {
    ColumnMap columns(static_cast<std::size_t>(tickedCount(ticks)));
    for (const ExchangeField& entry : kExchangeFields) {
        // fieldCode is 1-based while ticks index 0 is Check1; e.g. ticks on Check2 and Check9 give
        // columns {2, 9}.
        if (!ticks[static_cast<std::size_t>(entry.fieldCode - 1)]) continue;
        for (Column& column : columns) {
            if (column.fieldCode == 0) {
                column.fieldCode = entry.fieldCode;
                break;
            }
        }
    }
    return columns;
}

}  // namespace raffolo
