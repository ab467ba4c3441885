/*
 * Checks the history record of a pick and readHistory. A record is built from a person and a date
 * text into a fixed run of bytes, which is compared here byte by byte. readHistory returns the
 * file's whole records in order, creates the file when it is missing, and leaves out a torn tail.
 */
#include "records/historyrecord.h"

#include <gtest/gtest.h>

#include "peoplefixture.h"
#include "text/fixedtext.h"
#include "tempfolder.h"

namespace raffolo {
namespace {

using testing::makePerson;
using testing::Person;
using testing::TempFolder;
using testing::writeHistory;

TEST(HistoryRecordTest, LayoutIsByteForByte) {
    PersonRecord person = makePerson({"ABCDEFGHIJ", "Lee", "Ann", "Dover", "DE", "555"});
    person.setField(PersonField::MI, "Q");
    person.setField(PersonField::Address1, "1 Main St");
    const HistoryRecord pick(person, "05-17-2001");
    // Date 10, code prefix 6, LastName 25, FirstName 25, MI 3, City 25, State 2, Zip 10: 106 bytes
    // in all. Address1 is set on the person but has no place in the layout.
    const std::string expected =
        "05-17-2001"
        "ABCDEF" +
        fixedText("Lee", 25) + fixedText("Ann", 25) + fixedText("Q", 3) + fixedText("Dover", 25) +
        "DE" + fixedText("555", 10);
    ASSERT_EQ(expected.size(), kHistoryRecordSize);
    EXPECT_EQ(std::string(pick.data(), kHistoryRecordSize), expected);
    EXPECT_EQ(pick.codePrefix(), "ABCDEF");

    const HistoryRecord shortCode(makePerson({"AB", "Lee", "Ann"}), "05-17-2001");
    // A code shorter than six characters is padded with spaces to six.
    EXPECT_EQ(shortCode.codePrefix(), "AB    ");
}

TEST(HistoryRecordTest, ReadsTheWholeRecordsInOrder) {
    TempFolder folder;
    const std::string path = folder.file("history.dat");
    std::vector<HistoryRecord> written;
    for (const char* name : {"One", "Two", "Three"})
        written.emplace_back(makePerson({"C", name, "X"}), "12-12-2026");
    writeHistory(path, written);
    EXPECT_EQ(readHistory(systemFiles(), path), written);
}

TEST(HistoryRecordTest, MissingFileIsCreatedEmpty) {
    TempFolder folder;
    EXPECT_TRUE(readHistory(systemFiles(), folder.file("history.dat")).empty());
    EXPECT_TRUE(folder.exists("history.dat"));
    EXPECT_EQ(folder.size("history.dat"), 0u);
}

// (A pick writes over the torn record: see the odd files' tests.)
TEST(HistoryRecordTest, PartlyWrittenTailIsNotRead) {
    TempFolder folder;
    const HistoryRecord first(makePerson({"A", "First", "X"}), "01-01-2020");
    // One whole record and 60 bytes of a torn one (more than half a record).
    folder.write("history.dat",
                 std::string(first.data(), kHistoryRecordSize) + std::string(60, 'z'));
    // Only the first record comes back. The 60 bytes after it are dropped even though they are
    // more than half a record.
    EXPECT_EQ(readHistory(systemFiles(), folder.file("history.dat")),
              std::vector<HistoryRecord>{first});
}

}  // namespace
}  // namespace raffolo
