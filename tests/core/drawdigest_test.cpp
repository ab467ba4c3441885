// The digest a pick seals its draw with, read from the database file a
// piece at a time: the same as over the records in memory, whatever the
// number of records, and a file shorter than the records asked for fails.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/fileerror.h"
#include "files/fileview.h"
#include "peoplefixture.h"
#include "pick/drawjournal.h"
#include "records/recordfile.h"
#include "tempfolder.h"

namespace raffolo {
namespace {

using testing::TempFolder;

// `count` people whose result lines differ in length, some omitted and some
// with spaces around their names.
std::string variedPeople(int count) {
    std::vector<testing::Person> people = testing::numberedPeople(count);
    for (int i = 0; i < count; ++i) {
        testing::Person& person = people[static_cast<std::size_t>(i)];
        if (i % 3 == 0) person.omit = "Y";
        if (i % 5 == 1) person.firstName = " Ann Lee ";
        person.city = std::string(static_cast<std::size_t>(i % 26), 'c');
        person.state = i % 7 == 0 ? "" : "NY";
        person.zip = std::to_string(i * 37 % 100000);
    }
    return testing::recordBytes(testing::makePeople(people));
}

TEST(DrawDigestTest, ReadFromTheFileItIsTheDigestOfTheRecords) {
    // Around the number of records read at a time, and small files.
    for (const int count : {0, 1, 2, 1023, 1024, 1025, 2047, 2049, 3001}) {
        SCOPED_TRACE(count);
        TempFolder folder;
        const std::string bytes = variedPeople(count);
        folder.write("club.dat", bytes);
        RecordFile database = openPeople(systemFiles(), folder.file("club.dat"));
        EXPECT_EQ(drawDigest(database.file(), count), drawDigest(bytes.data(), count));
        if (count > 0) {
            EXPECT_EQ(drawDigest(database.file(), count - 1), drawDigest(bytes.data(), count - 1));
        }
    }
}

TEST(DrawDigestTest, AFileShorterThanTheRecordsAskedForFails) {
    TempFolder folder;
    const std::string path = folder.file("club.dat");
    // The last record cut short, and one record more asked for than there is.
    for (const auto& [records, asked] : {std::pair{1500, 1500}, std::pair{1500, 1501}}) {
        const std::string bytes = variedPeople(records);
        folder.write("club.dat", bytes.substr(0, records == asked ? bytes.size() - 1 : bytes.size()));
        RecordFile database = openPeople(systemFiles(), path);
        try {
            drawDigest(database.file(), asked);
            ADD_FAILURE() << "no failure for " << asked << " records";
        } catch (const FileError& error) {
            EXPECT_EQ(error.path(), path);
            EXPECT_EQ(error.reason(), FileView::kShortenedReason);
        }
    }
}

}  // namespace
}  // namespace raffolo
