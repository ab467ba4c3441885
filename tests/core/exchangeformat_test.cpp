/*
 * Tests the exchange text format from both sides: which columns a set of ticks yields and in what
 * order, how one person's line is written, and how ValueReader splits bytes back into values. The
 * writing tests assign columns from ticks, append one line to a string, and compare exact bytes.
 * The reading tests push every case through readAll, which turns a refusal (a thrown FileError)
 * into nullopt. Each case therefore states either the values expected or that the input is
 * refused. Cases cover what the export writes and looser input it never writes.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "exchange/columnmap.h"
#include "exchange/exchangeline.h"
#include "exchange/valuereader.h"
#include "exchangeticks.h"
#include "peoplefixture.h"
#include "files/fileerror.h"
#include "text/nearestletters.h"

namespace raffolo {
namespace {

using testing::makePerson;
using testing::ticksOf;

// Reduces a column map to its field codes in column order, so the order assignColumns chose can be
// compared with a plain list.
std::vector<int> codesOf(const ColumnMap& columns) {
    std::vector<int> codes;
    for (const Column& column : columns) codes.push_back(column.fieldCode);
    return codes;
}

TEST(AssignColumnsTest, ColumnsFollowExchangeFieldsOrder) {
    // The order the boxes were ticked does not matter: codes 11, 6 and 1 come out as columns 1, 6,
    // 11.
    EXPECT_EQ(codesOf(assignColumns(ticksOf({11, 6, 1}))), (std::vector<int>{1, 6, 11}));
    EXPECT_EQ(codesOf(assignColumns(ticksOf({1, 11}))), (std::vector<int>{1, 11}));
    EXPECT_EQ(codesOf(assignColumns(ticksOf({11}))), (std::vector<int>{11}));
    // With all eleven ticked, column k must hold the kth field below, which pins the field behind
    // each code from 1 to 11.
    const ColumnMap all = assignColumns(ticksOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    const std::vector<PersonField> expected = {
        PersonField::LastName, PersonField::FirstName, PersonField::MI,    PersonField::Address1,
        PersonField::Address2, PersonField::City,      PersonField::State, PersonField::Zip,
        PersonField::Email,    PersonField::Phone,     PersonField::Code};
    ASSERT_EQ(all.size(), expected.size());
    for (std::size_t k = 0; k < all.size(); ++k)
        EXPECT_EQ(exchangeField(all[k].fieldCode).field, expected[k]) << "column " << k + 1;
    EXPECT_EQ(tickedCount(ExchangeTicks{}), 0);
}

PersonRecord jane() {
    // The middle initial is set so that a line without code 3 ticked shows it is left out, not
    // written empty.
    PersonRecord p = makePerson({"A17", "Doe", "Jane", "Springfield", "IL"});
    p.setField(PersonField::MI, "Q.");
    return p;
}

// The person's line appended to `before`, as the export builds it.
std::string lineAfter(const std::string& before, const PersonRecord& person,
                      std::initializer_list<int> ticks) {
    std::string out = before;
    appendExchangeLine(out, person, assignColumns(ticksOf(ticks)));
    return out;
}

TEST(ExchangeLineTest, QuotedCommaSeparatedTrimmedWithCrLf) {
    const std::string line = lineAfter("", jane(), {11, 7, 6, 2, 1});
    EXPECT_EQ(line, "\"Doe\",\"Jane\",\"Springfield\",\"IL\",\"A17\"\r\n");
    // The values with their quotes take 5 + 6 + 13 + 4 + 5 = 33 bytes, the four commas bring that
    // to 37, and CR LF adds 2.
    EXPECT_EQ(line.size(), 37u + 2u);

    // Appended after what is there.
    EXPECT_EQ(lineAfter("\"x\"\r\n", jane(), {11}), "\"x\"\r\n\"A17\"\r\n");
    // A field of spaces only is two quotes; inner spaces and quotes stay as they are.
    PersonRecord odd;
    // Outer spaces are trimmed while the inner comma stays, since the value is quoted; the unset
    // first name still gets its column as two quotes.
    odd.setField(PersonField::City, "  Springfield, North ");
    odd.setField(PersonField::LastName, "O\"Neil");
    EXPECT_EQ(lineAfter("", odd, {1, 2, 6}), "\"O\"Neil\",\"\",\"Springfield, North\"\r\n");
}

// Every value of `bytes`, or nothing when the reader refuses the file.
std::optional<std::vector<std::string>> readAll(const std::string& bytes) {
    ValueReader reader(bytes, "test.txt");
    std::vector<std::string> values;
    try {
        // A fresh string is added before each call, and a refusal part way through drops every
        // value read so far.
        while (!reader.atEnd()) {
            values.emplace_back();
            reader.next(values.back());
        }
    } catch (const FileError&) {
        return std::nullopt;
    }
    return values;
}

using Values = std::vector<std::string>;

struct ReadCase {
    const char* what;
    std::string bytes;
    std::optional<Values> values;  // nullopt: refused
};

TEST(ValueReaderTest, ReadsWhatTheExportWrites) {
    const std::vector<ReadCase> cases = {
        {"two lines of two", "\"Doe\",\"Jane\"\r\n\"Roe\",\"Rick\"\r\n",
         Values{"Doe", "Jane", "Roe", "Rick"}},
        {"comma inside quotes", "\"Springfield, North\"\r\n", Values{"Springfield, North"}},
        {"leading spaces inside quotes", "\"  Doe\"\r\n", Values{"  Doe"}},
        {"empty quoted value", "\"\",\"x\"\r\n", Values{"", "x"}},
        {"quote inside a value", "\"Robert \"Bob\"\",\"x\"\r\n", Values{"Robert \"Bob\"", "x"}},
        {"value of one quote", "\"\"\"\r\n", Values{"\""}},
        {"empty file", "", Values{}},
    };
    for (const ReadCase& c : cases) EXPECT_EQ(readAll(c.bytes), c.values) << c.what;
}

TEST(ValueReaderTest, InputTheExportNeverWrites) {
    const std::vector<ReadCase> cases = {
        {"lone LF line ends", "\"a\",\"b\"\n\"c\"\n", Values{"a", "b", "c"}},
        {"lone CR line ends", "\"a\"\r\"b\"\r", Values{"a", "b"}},
        {"mixed line ends", "a\r\n\n\rb\n\r\nc", Values{"a", "b", "c"}},
        {"empty lines", "\r\n\r\n\"a\"\r\n\r\n\r\n\"b\"\r\n\r\n", Values{"a", "b"}},
        {"spaces and empty lines after the end", "\"a\"\r\n   \r\n  \n ", Values{"a"}},
        {"spaces around unquoted values", "  Doe  ,  Jane\r\n", Values{"Doe  ", "Jane"}},
        {"spaces around quoted values", "  \"Doe\"  ,  \"Jane\"  \r\n", Values{"Doe", "Jane"}},
        {"characters after a closing quote", "\"Doe\"x,\"Jane\"\r\n", Values{"Doe\"x,\"Jane"}},
        {"quote inside an unquoted value", "Doe\"s,Jane\r\n", Values{"Doe\"s", "Jane"}},
        {"missing final line end", "\"Doe\",\"Jane\"", Values{"Doe", "Jane"}},
        {"missing final line end, unquoted", "Doe,Jane", Values{"Doe", "Jane"}},
        {"comma at the end of a line", "\"Doe\",\r\n\"Roe\"\r\n", Values{"Doe", "", "Roe"}},
        {"comma at the end of the file", "\"Doe\",", Values{"Doe", ""}},
        {"line of commas", ",,\r\n", Values{"", "", ""}},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBF\"Jos\xC3\xA9\",\"\xE2\x82\xAC\xE4\xB8\xAD\"\r\n",
         Values{"Jos\xE9", transliterates() ? "\x80Zhong" : "\x80?"}},
        {"bytes the code page lacks are kept", std::string("\"\x81\x8D\x00\x9D\",\xFF\r\n", 9),
         Values{std::string("\x81\x8D\x00\x9D", 4), "\xFF"}},
        {"quote never closed", "\"Doe,Jane\r\n\"Roe\r\n", std::nullopt},
        {"quote closed on a later line", "\"Doe,Jane\r\n\"Roe\",\"Rick\"\r\n", std::nullopt},
        {"characters after a quote up to the line end", "\"Doe\"x\r\n\"Roe\"\r\n", std::nullopt},
        {"quote never closed at the end", "\"Doe\",\"Jane", std::nullopt},
        {"UTF-16 file", "\xFF\xFE\"\0D\0\"\0", std::nullopt},
    };
    // In "characters after a closing quote", the quote after Doe is followed by x, so it does not
    // close the value; the value runs on to the last quote before CR LF and reads Doe"x,"Jane.
    for (const ReadCase& c : cases) EXPECT_EQ(readAll(c.bytes), c.values) << c.what;
}

TEST(ValueReaderTest, KeepsOnlyTheFirstBytesOfAHugeValue) {
    // Three times kKeptBytes of x: only the first kKeptBytes are kept, yet the rest is still read
    // past, so the next value, y, is found.
    const std::string huge = "\"" + std::string(3 * ValueReader::kKeptBytes, 'x') + "\",y";
    const auto values = readAll(huge);
    ASSERT_TRUE(values.has_value());
    ASSERT_EQ(values->size(), 2u);
    EXPECT_EQ((*values)[0], std::string(ValueReader::kKeptBytes, 'x'));
    EXPECT_EQ((*values)[1], "y");
}

TEST(ValueReaderTest, AskingPastTheEndIsAFailure) {
    ValueReader reader(std::string_view("\"Doe\"\r\n"), "test.txt");
    std::string value;
    reader.next(value);
    EXPECT_TRUE(reader.atEnd());
    // Once atEnd is true, a further next throws instead of giving an empty value.
    EXPECT_THROW(reader.next(value), FileError);
}

}  // namespace
}  // namespace raffolo
