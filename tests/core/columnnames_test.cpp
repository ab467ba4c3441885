/*
 * Checks the guess of whether a spreadsheet's first row holds column names, and the reading of
 * that row from a file. namesFields decides from the values alone. readFirstLine skips blank lines
 * and returns the first line that has values as Windows-1252 strings, turning UTF-8 into those
 * bytes and keeping other bytes as they are.
 */
#include "exchange/columnnames.h"

#include <gtest/gtest.h>

#include "tempfolder.h"

namespace raffolo {
namespace {

using testing::TempFolder;

TEST(ColumnNamesTest, ASpreadsheetsNamesReadAsNamesAndPeopleDoNot) {
    struct Case {
        std::vector<std::string> values;
        bool names;
    };
    // By these cases, three recognised names out of five count as a names row, but one out of
    // three does not; a single empty value is never a names row.
    const Case cases[] = {
        {{"Member No", "Last Name", "First Name", "Email", "Phone"}, true},
        {{"LASTNAME", "first_name", "E-mail", "Zip Code", "Address 1", "Address 2"}, true},
        {{"Surname", "Given name", "Town", "Notes", "Joined"}, true},  // 3 of 5
        {{"Last Name", "", ""}, false},                                 // 1 of 3
        {{"Doe", "Jane", "Springfield", "IL", "A17"}, false},
        {{"Code"}, true},
        {{"A17"}, false},
        {{""}, false},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& v : c.values) shown += v + "|";
        EXPECT_EQ(namesFields(c.values), c.names) << shown;
    }
}

TEST(ColumnNamesTest, TheFirstLineWithValuesIsReadInTheFileCodePage) {
    TempFolder folder;
    // A UTF-8 names line, after an empty line, with a quoted name.
    folder.write("utf8.txt", "\r\nNom de famille,\"Prénom\",Ville\r\n\"Doe\",\"Jane\",\"X\"\r\n");
    const auto utf8 = readFirstLine(systemFiles(), folder.file("utf8.txt"));
    ASSERT_TRUE(utf8);
    EXPECT_EQ(*utf8, (std::vector<std::string>{"Nom de famille", "Pr\xE9nom", "Ville"}));
    // Windows-1252 bytes as they are.
    folder.write("ansi.txt", "Last Name,Pr\xE9nom\r\nDoe,Jos\xE9\r\n");
    const auto ansi = readFirstLine(systemFiles(), folder.file("ansi.txt"));
    ASSERT_TRUE(ansi);
    EXPECT_EQ(*ansi, (std::vector<std::string>{"Last Name", "Pr\xE9nom"}));
    // A file with only blank or whitespace lines gives an empty optional, and so does a missing
    // file, without an error.
    folder.write("empty.txt", "\r\n  \r\n");
    EXPECT_FALSE(readFirstLine(systemFiles(), folder.file("empty.txt")));
    EXPECT_FALSE(readFirstLine(systemFiles(), folder.file("missing.txt")));
}

}  // namespace
}  // namespace raffolo
