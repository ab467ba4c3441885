/*
 * Formats one person's exchange line from the column map and counts the values a spreadsheet could
 * take for formulas. Both functions look at each column's field after trimming its spaces.
 */
#include "exchange/exchangeline.h"

#include "text/fixedtext.h"

namespace raffolo {

void appendExchangeLine(std::string& out, const PersonRecord& person, const ColumnMap& columns) {
    bool first = true;
    for (const Column& column : columns) {
        // A comma goes before every column but the first.
        if (!first) out += ',';
        first = false;
        out += '"';
        out += trimmed(person.field(exchangeField(column.fieldCode).field));
        out += '"';
    }
    out += kLineEnd;
}

int formulaLikeValues(const PersonRecord& person, const ColumnMap& columns) {
    int count = 0;
    for (const Column& column : columns) {
        // Trimmed first, so " =1" counts too, as the line holds it without the space.
        const std::string_view value = trimmed(person.field(exchangeField(column.fieldCode).field));
        if (!value.empty() && (value[0] == '=' || value[0] == '+' || value[0] == '-' ||
                               value[0] == '@'))
            ++count;
    }
    return count;
}

}  // namespace raffolo
