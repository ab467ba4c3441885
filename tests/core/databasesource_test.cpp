/*
 * Checks how opening or creating a database file updates AppState. The path is split into a folder
 * and a file name. The current record is chosen by whether the file holds at least one whole
 * record. A failed open or create keeps the earlier database, except that opening with an empty
 * name clears the path and the folder.
 */
#include "commands/databasesource.h"

#include <gtest/gtest.h>

#include "peoplefixture.h"
#include "files/fileerror.h"
#include "tempfolder.h"

namespace raffolo {
namespace {

using testing::makePerson;
using testing::stateFor;
using testing::TempFolder;
using testing::writePeople;

// There are three cases. club.dat holds three whole records. short.dat holds 300 bytes, less than
// one record. missing.dat does not exist yet, and the checks after the loop show that opening it
// creates it with zero bytes.
TEST(DatabaseSourceTest, OpenSplitsThePathAndTakesCurrentRecordFromWholeRecords) {
    TempFolder folder;
    writePeople(folder.file("club.dat"),
                {makePerson({.lastName = "A"}), makePerson({.lastName = "B"}),
                 makePerson({.lastName = "C"})});
    folder.write("short.dat", std::string(300, 'x'));
    struct Case {
        std::string name;
        std::int32_t currentRecord;
    };
    // A file with at least one whole record opens at record 1. A file with none opens at 0, even
    // when it is not empty.
    for (const Case& c : {Case{"club.dat", 1}, Case{"short.dat", 0}, Case{"missing.dat", 0}}) {
        // Each case starts from another database at record 1, so a passing case shows that the
        // open replaced every field.
        AppState state = stateFor(folder.file("people2.dat"), 1);
        ASSERT_TRUE(openDatabaseSource(state, folder.file(c.name))) << c.name;
        EXPECT_EQ(state.databasePath, folder.file(c.name));
        // Appending an empty component gives the folder its trailing separator, and databaseFolder
        // must keep that separator.
        EXPECT_EQ(state.databaseFolder, (folder.path() / "").string());
        EXPECT_EQ(state.databaseFileName, c.name);
        EXPECT_EQ(state.currentRecord, c.currentRecord) << c.name;
    }
    EXPECT_TRUE(folder.exists("missing.dat"));
    EXPECT_EQ(folder.size("missing.dat"), 0u);
}

TEST(DatabaseSourceTest, FailedOpenKeepsThePreviousDatabaseUnlessTheNameIsEmpty) {
    TempFolder folder;
    AppState state = stateFor(folder.file("club.dat"), 3);
    // A file in a folder that does not exist cannot be opened. Path, name and record number all
    // stay those of club.dat.
    EXPECT_FALSE(openDatabaseSource(state, folder.file("no/such/folder.dat")));
    EXPECT_EQ(state.databasePath, folder.file("club.dat"));
    EXPECT_EQ(state.databaseFileName, "club.dat");
    EXPECT_EQ(state.currentRecord, 3);

    // An empty name also fails, but it clears the path and the folder while the record number
    // stays at 3.
    EXPECT_FALSE(openDatabaseSource(state, ""));
    EXPECT_EQ(state.databasePath, "");
    EXPECT_EQ(state.databaseFolder, "");
    EXPECT_EQ(state.currentRecord, 3);
}

TEST(DatabaseSourceTest, NewKeepsAnExistingFileAndRefusesWhatCannotBeCreated) {
    TempFolder folder;
    writePeople(folder.file("five.dat"),
                std::vector<PersonRecord>(5, makePerson({.lastName = "A"})));
    AppState state = stateFor(folder.file("club.dat"), 0);
    // A file that already holds records is taken as it is, not emptied, and its current record
    // becomes 1.
    newDatabaseSource(state, folder.file("five.dat"));
    // Five records of 520 bytes make 2600 bytes, so nothing was overwritten or cut.
    EXPECT_EQ(folder.size("five.dat"), 5u * 520);
    EXPECT_EQ(state.currentRecord, 1);
    EXPECT_EQ(state.databaseFileName, "five.dat");

    // An empty name and a path inside a missing folder both throw, and the state still names
    // five.dat at record 1.
    for (const std::string& bad : {std::string(), folder.file("no/such/x.dat")}) {
        EXPECT_THROW(newDatabaseSource(state, bad), FileError);
        EXPECT_EQ(state.databasePath, folder.file("five.dat"));
        EXPECT_EQ(state.databaseFileName, "five.dat");
        EXPECT_EQ(state.currentRecord, 1);
    }
}

}  // namespace
}  // namespace raffolo
