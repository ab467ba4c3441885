#pragma once
// The line the export writes for one person: each column's field with its
// leading and trailing spaces removed, between double quotes, the values
// separated by commas, then CR LF. Quotes inside a value are not escaped.

#include <string>

#include "exchange/columnmap.h"
#include "records/personrecord.h"

namespace raffolo {

inline constexpr const char* kLineEnd = "\r\n";

// Appends the person's line, its line end included, to `out`.
void appendExchangeLine(std::string& out, const PersonRecord& person, const ColumnMap& columns);

// How many of the person's values in that line begin with "=", "+", "-" or
// "@", which a spreadsheet may take for the start of a formula.
int formulaLikeValues(const PersonRecord& person, const ColumnMap& columns);

}  // namespace raffolo
