/*
 * Tests the AppState helpers. These are splitting and defaulting the database path, counting
 * records, saving one person, appending copies with cancellation, and turning an answer into a
 * count of copies within a limit. SavingTest writes five records, A to E, through openPeople
 * before each of its tests, and Read() returns the whole file's bytes.
 */
#include "commands/appstate.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "peoplefixture.h"
#include "records/recordfile.h"
#include "commands/saving.h"
#include "tempfolder.h"

namespace raffolo {
namespace {

using testing::makePerson;
using testing::TempFolder;

TEST(AppStateTest, SplitDatabasePath) {
    AppState state;
    state.databasePath = "/data/club.dat";
    splitDatabasePath(state);
    EXPECT_EQ(state.databaseFolder, "/data/");
    EXPECT_EQ(state.databaseFileName, "club.dat");
    state.databasePath = "club.dat";
    splitDatabasePath(state);
    // Without a separator, the folder is empty and the whole path is the file name.
    EXPECT_EQ(state.databaseFolder, "");
    EXPECT_EQ(state.databaseFileName, "club.dat");
}

TEST(AppStateTest, DefaultDatabaseOnlyWhenThePathIsBlank) {
    AppState state;
    // A path of spaces only counts as blank.
    state.databasePath = "  ";
#ifdef _WIN32
    const std::string here = "C:\\work\\here";
#else
    const std::string here = "/work/here";
#endif
    applyDefaultDatabase(state, here);
    EXPECT_EQ(state.databasePath, "people2.dat");
    // The folder is given its trailing separator.
    EXPECT_EQ(state.databaseFolder, (std::filesystem::path(here) / "").string());
    EXPECT_EQ(state.databaseFileName, "people2.dat");
    state.databasePath = "/data/club.dat";
    // A path that is not blank is left as it is.
    applyDefaultDatabase(state, "/work/here");
    EXPECT_EQ(state.databasePath, "/data/club.dat");
}

TEST(AppStateTest, TotalRecordsAndFirstRecord) {
    TempFolder folder;
    AppState state;
    state.databasePath = folder.file("db.dat");
    // Counting a missing database creates it as an empty file.
    totalRecords(state);
    EXPECT_EQ(state.recordCount, 0);
    EXPECT_TRUE(folder.exists("db.dat"));
    // 3 times 520 bytes make 3 records.
    folder.write("db.dat", std::string(3 * 520, ' '));
    totalRecords(state);
    EXPECT_EQ(state.recordCount, 3);
    EXPECT_EQ(firstRecordOf(systemFiles(), state.databasePath), 1);
    folder.write("short.dat", std::string(300, ' '));  // rounds to 1 record, holds none
    // 300 bytes hold no whole record, so there is no first record and the result is 0.
    EXPECT_EQ(firstRecordOf(systemFiles(), folder.file("short.dat")), 0);
}

class SavingTest : public ::testing::Test {
protected:
    void SetUp() override {
        state.databasePath = folder.file("db.dat");
        RecordFile file = openPeople(systemFiles(), state.databasePath);
        for (const char* name : {"A", "B", "C", "D", "E"})
            file.append(makePerson({.lastName = name}).data());
        file.close();
    }
    std::string Read() { return folder.read("db.dat"); }

    TempFolder folder;
    AppState state;
};

TEST_F(SavingTest, SaveSingleAppendsAndMakesItCurrent) {
    state.currentPerson = makePerson({.lastName = "Lee"});
    EXPECT_EQ(saveSingle(state).kind, SaveKind::Added);
    // Five records plus the new one: it becomes record 6.
    EXPECT_EQ(state.currentRecord, 6);
    EXPECT_EQ(Read().size(), 6 * 520u);
    EXPECT_EQ(Read().substr(5 * 520, 520),
              std::string(makePerson({.lastName = "Lee"}).data(), 520));
}

TEST_F(SavingTest, SaveSingleInEditModeReplacesTheRecord) {
    state.editMode = true;
    state.currentRecord = 2;
    state.currentPerson = makePerson({.lastName = "Lee"});
    EXPECT_EQ(saveSingle(state).kind, SaveKind::Saved);
    EXPECT_FALSE(state.editMode);
    // The edit mode ends, and the current record is 5, the count, not the edited 2.
    EXPECT_EQ(state.currentRecord, 5);
    EXPECT_EQ(Read().size(), 5 * 520u);
    // Record 2 starts at byte 520.
    EXPECT_EQ(Read().substr(520, 520), std::string(makePerson({.lastName = "Lee"}).data(), 520));
}

TEST_F(SavingTest, MultiSaveAppendsCopiesAndStopsWhenAsked) {
    state.currentPerson = makePerson({.lastName = "Lee"});
    SaveOutcome result = multiSave(state, 3);
    EXPECT_EQ(result.written, 3);
    // 5 records plus 3 copies make 8.
    EXPECT_EQ(state.currentRecord, 8);
    EXPECT_EQ(Read().size(), 8 * 520u);
    // advance returns false once 4 copies are done, so only 4 are written and the save reports
    // itself cancelled: 8 plus 4 make 12.
    result = multiSave(state, 100, {.advance = [](std::int64_t done) { return done < 4; }});
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.written, 4);
    EXPECT_EQ(state.currentRecord, 12);
}

TEST_F(SavingTest, MultiSaveWritesThePersonAsItWasWhenItBegan) {
    // Whatever changes the shared buffer while the copies are written (a
    // command elsewhere reading a record into it), every copy is the person
    // the command began with.
    state.currentPerson = makePerson({.lastName = "Copy"});
    // After each copy the shared buffer is overwritten, yet each of the 6 copies must be "Copy".
    multiSave(state, 6, {.advance = [&](std::int64_t done) {
                  state.currentPerson = makePerson({.lastName = "Intruder" + std::to_string(done)});
                  return true;
              }});
    const std::string bytes = Read();
    // 5 records plus 6 copies make 11.
    ASSERT_EQ(bytes.size(), 11 * 520u);
    for (int n = 6; n <= 11; ++n)
        EXPECT_EQ(bytes.substr(static_cast<std::size_t>(n - 1) * 520, 520),
                  std::string(makePerson({.lastName = "Copy"}).data(), 520))
            << "record " << n;
}

TEST(CopiesTest, CopiesForAnAnswerAndTheLimit) {
    EXPECT_EQ(copiesFor(3), 3);
    // A fraction is cut down and a negative answer gives 0: 2.5 gives 2 and 0.5 gives 0.
    EXPECT_EQ(copiesFor(2.5), 2);
    EXPECT_EQ(copiesFor(0.5), 0);
    EXPECT_EQ(copiesFor(-2), 0);
    // 5 plus 2147483642 is 2147483647, the largest 32-bit int, which is allowed; 2147483643 would
    // make 2147483648, which is over the limit.
    EXPECT_FALSE(copiesExceedLimit(5, 2147483642));
    EXPECT_TRUE(copiesExceedLimit(5, 2147483643));
}

}  // namespace
}  // namespace raffolo
