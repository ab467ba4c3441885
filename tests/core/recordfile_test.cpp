/*
 * Tests the fixed-width person record and the record file that stores such records back to back,
 * using real files in a temporary folder. Each record is 520 bytes: space-padded text fields, then
 * a little-endian four-byte pick count at byte 515, then a space. The record file numbers records
 * from 1. Its count treats a partial tail as a record by rounding half to even, yet it reads and
 * writes only whole records. The refusals tested here arrive as a FileError carrying the path.
 */
#include "records/recordfile.h"

#include <gtest/gtest.h>

#include "peoplefixture.h"
#include "files/fileerror.h"
#include "tempfolder.h"

namespace raffolo {
namespace {

using testing::makePerson;
using testing::TempFolder;

TEST(PersonRecordTest, FixedTextPadsAndTruncates) {
    PersonRecord p;
    p.setField(PersonField::LastName, "Smith");
    EXPECT_EQ(p.field(PersonField::LastName), "Smith" + std::string(20, ' '));
    // Longer text is cut to the field's width: 30 'c's keep 25. The raw checks below pin City at
    // byte 149 and LastName at byte 16, each 25 bytes wide.
    p.setField(PersonField::City, std::string(30, 'c'));
    EXPECT_EQ(p.field(PersonField::City), std::string(25, 'c'));
    EXPECT_EQ(std::string(p.data() + 149, 25), std::string(25, 'c'));
    EXPECT_EQ(std::string(p.data() + 16, 25), "Smith" + std::string(20, ' '));
}

TEST(PersonRecordTest, BlankRecordIsSpacesWithZeroCount) {
    PersonRecord p;
    EXPECT_EQ(std::string(p.data(), 515), std::string(515, ' '));
    EXPECT_EQ(std::string(p.data() + 515, 4), std::string(4, '\0'));
    EXPECT_EQ(p.data()[519], ' ');
}

TEST(PersonRecordTest, TimesPickedIsLittleEndianAt515) {
    PersonRecord p = makePerson({.lastName = "Lee", .timesPicked = 1});
    EXPECT_EQ(std::string(p.data() + 515, 4), std::string("\x01\x00\x00\x00", 4));
    // -2 in two's complement is stored FE FF FF FF, low byte first; 0x01020304 becomes 04 03 02
    // 01, which confirms the byte order.
    p.setTimesPicked(-2);
    EXPECT_EQ(std::string(p.data() + 515, 4), std::string("\xFE\xFF\xFF\xFF", 4));
    EXPECT_EQ(p.timesPicked(), -2);
    p.setTimesPicked(0x01020304);
    EXPECT_EQ(std::string(p.data() + 515, 4), std::string("\x04\x03\x02\x01", 4));
}

TEST(RecordFileTest, RecordCountRoundsHalfToEven) {
    struct Case {
        std::uint64_t bytes;
        std::int64_t count;
    };
    // Sizes are divided by 520 and rounded half to even: 260 is 0.5 and gives 0, 780 is 1.5 and
    // gives 2, 1300 is 2.5 and gives 2, and 1820 is 3.5 and gives 4.
    for (const Case c : {Case{0, 0}, Case{260, 0}, Case{261, 1}, Case{520, 1}, Case{780, 2},
                         Case{1000, 2}, Case{1040, 2}, Case{1300, 2}, Case{1820, 4}}) {
        EXPECT_EQ(roundedRecordCount(c.bytes, 520), c.count) << c.bytes << " bytes";
    }
}

TEST(RecordFileTest, MissingFileIsCreatedEmpty) {
    TempFolder folder;
    RecordFile file = openPeople(systemFiles(), folder.file("people2.dat"));
    EXPECT_EQ(file.recordCount(), 0);
    file.close();
    EXPECT_TRUE(folder.exists("people2.dat"));
    EXPECT_EQ(folder.size("people2.dat"), 0u);
}

TEST(RecordFileTest, AppendWritesWholeRecordsInOrder) {
    TempFolder folder;
    RecordFile file = openPeople(systemFiles(), folder.file("db.dat"));
    // append returns the new record's number, counted from 1.
    EXPECT_EQ(file.append(makePerson({.lastName = "Smith"}).data()), 1);
    EXPECT_EQ(file.append(makePerson({.lastName = "Jones", .timesPicked = 3}).data()), 2);
    file.close();
    const std::string bytes = folder.read("db.dat");
    ASSERT_EQ(bytes.size(), 1040u);
    EXPECT_EQ(bytes.substr(520 + 16, 25), "Jones" + std::string(20, ' '));
    EXPECT_EQ(bytes.substr(520 + 515, 4), std::string("\x03\x00\x00\x00", 4));

    RecordFile again = openPeople(systemFiles(), folder.file("db.dat"));
    EXPECT_EQ(readPerson(again, 1), makePerson({.lastName = "Smith"}));
    writePerson(again, 1, makePerson({.lastName = "Adams"}));
    EXPECT_EQ(readPerson(again, 1), makePerson({.lastName = "Adams"}));
    EXPECT_EQ(again.recordCount(), 2);
}

TEST(RecordFileTest, OutOfRangeRecordsAreErrorsNotDamage) {
    TempFolder folder;
    folder.write("db.dat", std::string(1000, 'x'));  // one whole record and a partial one
    RecordFile file = openPeople(systemFiles(), folder.file("db.dat"));
    // 1000 bytes round to 2 records, but only 1 is whole, so record 2 is refused rather than read
    // with its missing 40 bytes.
    EXPECT_EQ(file.recordCount(), 2);
    EXPECT_EQ(file.wholeRecords(), 1);
    EXPECT_THROW(readPerson(file, 0), FileError);
    EXPECT_THROW(readPerson(file, 2), FileError);  // the partial record is never read
    EXPECT_THROW(writePerson(file, 0, makePerson({.lastName = "A"})), FileError);
    EXPECT_THROW(writePerson(file, 4, makePerson({.lastName = "A"})), FileError);
    file.close();
    // Every refused call must leave the 1000 'x' bytes untouched, including a write to record 4,
    // which lies past the end.
    EXPECT_EQ(folder.read("db.dat"), std::string(1000, 'x'));
}

TEST(RecordFileTest, OpeningAFolderIsAFileError) {
    TempFolder folder;
    std::filesystem::create_directory(folder.path() / "sub.dat");
    try {
        openPeople(systemFiles(), folder.file("sub.dat"));
        FAIL() << "expected a FileError";
    } catch (const FileError& error) {
        EXPECT_EQ(error.path(), folder.file("sub.dat"));
        EXPECT_FALSE(error.reason().empty());
    }
}

}  // namespace
}  // namespace raffolo
