#pragma once
// ColumnMap: the columns 1 to N of an exchange file, each carrying one ticked
// field. Column k carries the k-th ticked field in ExchangeFields order,
// whatever order the boxes were ticked in.

#include <string>
#include <vector>

#include "exchange/exchangefields.h"

namespace raffolo {

struct Column {
    int fieldCode = 0;  // 0 while free
    std::string value;  // the text read for this column, or to be written
};

using ColumnMap = std::vector<Column>;  // index 0 is column 1

// N: how many boxes are ticked.
int tickedCount(const ExchangeTicks& ticks);

// Builds the map of N columns; callers make sure N is at least 1.
ColumnMap assignColumns(const ExchangeTicks& ticks);

}  // namespace raffolo
