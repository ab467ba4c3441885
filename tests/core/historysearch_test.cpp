/*
 * Checks the history search. historyItemLines turns one pick into four display lines.
 * searchHistory reads the history file, keeps the picks whose date text falls between two bounds,
 * and returns their lines in file order. It returns no value at all when the file holds no whole
 * record. The filter table reads back only the first line of each four, the date, to see which
 * picks were listed.
 */
#include "commands/historysearch.h"

#include <gtest/gtest.h>

#include "peoplefixture.h"
#include "tempfolder.h"

namespace raffolo {
namespace {

using testing::makePerson;
using testing::TempFolder;
using testing::writeHistory;

// Every pick gets the same person, so only the date tells the picks apart.
HistoryRecord pickOn(const char* date) {
    return HistoryRecord(makePerson({"C", "Lee", "Ann", "Dover", "DE", "555"}), date);
}

TEST(HistorySearchTest, FourLinesPerPick) {
    const auto lines = historyItemLines(
        HistoryRecord(makePerson({"C", " Lee ", "Ann  ", " Dover", "DE", "555"}), "05-17-2001"));
    EXPECT_EQ(lines[0], "05-17-2001");
    EXPECT_EQ(lines[1], "Lee, Ann");
    // The City is trimmed before the comma, but the ten-character Zip keeps its padding: 555 and
    // seven spaces.
    EXPECT_EQ(lines[2], "Dover, DE 555       ");
    EXPECT_EQ(lines[3], std::string(38, '='));
}

// The filter compares texts, month first, both ends included.
TEST(HistorySearchTest, FilterTable) {
    const char* dates[] = {"03-01-2001", "03-15-2000", "03-31-2001", "04-10-1999",
                           "04-20-2001", "06-15-2000", "12-31-2001"};
    struct Case {
        const char* from;
        const char* to;
        std::vector<std::string> listed;
    };
    // In this table a From or To that is empty or all spaces lists every pick. Otherwise a pick is
    // listed when From <= date <= To as plain text, so 03-15-2000 falls inside March 2001, and a
    // From after To lists nothing.
    const Case cases[] = {
        {"", "", {dates, dates + 7}},
        {"03-01-2001", "", {dates, dates + 7}},
        {"  ", "03-01-2001", {dates, dates + 7}},
        {"03-01-2001", "03-31-2001", {"03-01-2001", "03-15-2000", "03-31-2001"}},
        {"01-01-2001", "12-31-2001", {dates, dates + 7}},
        // Slashes order after the stored hyphens: April of any year, no March.
        {"03/01/2001", "04/30/2001", {"04-10-1999", "04-20-2001"}},
        {"04-01-2001", "03-01-2001", {}},
        {" 12-31-2001", "03-15-2000", {"03-01-2001", "03-15-2000"}},
        // Taken untrimmed: a trailing space puts From just after 03-01-2001.
        {"03-01-2001 ", "03-31-2001", {"03-15-2000", "03-31-2001"}},
    };
    TempFolder folder;
    std::vector<HistoryRecord> picks;
    for (const char* date : dates) picks.push_back(pickOn(date));
    writeHistory(folder.file("history.dat"), picks);
    for (const Case& c : cases) {
        const auto lines = searchHistory(systemFiles(), folder.file("history.dat"), c.from, c.to);
        ASSERT_TRUE(lines.has_value());
        std::vector<std::string> listed;
        for (std::size_t i = 0; i < lines->size(); i += 4) listed.push_back((*lines)[i]);
        EXPECT_EQ(listed, c.listed) << '"' << c.from << "\" to \"" << c.to << '"';
    }
}

TEST(HistorySearchTest, NoWholeRecordIsNoHistory) {
    TempFolder folder;
    EXPECT_FALSE(searchHistory(systemFiles(), folder.file("history.dat"), "", "").has_value());
    EXPECT_TRUE(folder.exists("history.dat"));
    // 105 bytes is one short of a record, so this also counts as no history.
    folder.write("history.dat", std::string(105, 'x'));
    EXPECT_FALSE(searchHistory(systemFiles(), folder.file("history.dat"), "", "").has_value());
}

}  // namespace
}  // namespace raffolo
