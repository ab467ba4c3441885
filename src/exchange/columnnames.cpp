/*
 * Reads the values of an exchange file's first line and decides whether they look like column
 * names. Each value is folded to lower-case ASCII letters and digits, then matched against the
 * folded field captions and a list of other spellings. readFirstLine turns read failures into
 * nothing instead of an error.
 */
#include "exchange/columnnames.h"

#include <algorithm>
#include <cctype>

#include "exchange/exchangefields.h"
#include "exchange/valuereader.h"
#include "files/fileerror.h"

namespace raffolo {

namespace {

// Letters and digits only, in lower case: "Address 1" and "address_1" are
// both "address1".
std::string folded(const std::string& text) {
    std::string out;
    for (const char c : text) {
        // Bytes of 128 and above are dropped, so accented letters vanish from the name; the
        // unsigned char keeps isalnum and tolower within their defined range.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 128 && std::isalnum(byte)) out += static_cast<char>(std::tolower(byte));
    }
    return out;
}

// The spellings a column of each field goes by, folded.
bool namesAField(const std::string& value) {
    static const char* const kOtherNames[] = {
        "surname", "familyname", "lastname",  "givenname", "firstname", "forename",
        "middleinitial", "initial", "address", "street", "streetaddress", "address2",
        "town", "province", "postcode", "postalcode", "zipcode", "zip", "mail",
        "emailaddress", "telephone", "phonenumber", "tel", "mobile", "memberno",
        "membernumber", "member", "id", "number", "no"};
    const std::string name = folded(value);
    // A value with no letters or digits, such as an empty one, never names a field.
    if (name.empty()) return false;
    for (const ExchangeField& field : kExchangeFields)
        if (name == folded(field.caption)) return true;
    return std::find(std::begin(kOtherNames), std::end(kOtherNames), name) !=
           std::end(kOtherNames);
}

}  // namespace

std::optional<std::vector<std::string>> readFirstLine(FileSystem& files,
                                                      const std::string& exchangePath) {
    try {
        ValueReader reader(files, exchangePath);
        if (reader.atEnd()) return std::nullopt;
        std::vector<std::string> values;
        std::string value;
        do {
            reader.next(value);
            values.push_back(value);
        } while (!reader.endedLine() && values.size() < kMostColumnNames);
        reader.close();
        return values;
    } catch (const FileError&) {
        return std::nullopt;
    }
}

bool namesFields(const std::vector<std::string>& values) {
    std::size_t named = 0;
    for (const std::string& value : values)
        if (namesAField(value)) ++named;
    // E.g. 5 values with 3 matching: 6 >= 5, so they are names; with 2 matching, 4 < 5, so they
    // are not. An empty list gives false.
    return named > 0 && named * 2 >= values.size();
}

}  // namespace raffolo
