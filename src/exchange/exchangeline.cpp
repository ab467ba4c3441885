#include "exchange/exchangeline.h"

#include "text/fixedtext.h"

namespace raffolo {

void appendExchangeLine(std::string& out, const PersonRecord& person, const ColumnMap& columns) {
    bool first = true;
    for (const Column& column : columns) {
        if (!first) out += ',';
        first = false;
        out += '"';
        out += trimmed(person.field(exchangeField(column.fieldCode).field));
        out += '"';
    }
    out += kLineEnd;
}

}  // namespace raffolo
