/*
 * Checks that browse steps AppState's current record among the whole records of a small database
 * and loads that person into the state, and that loadEditedRecord reloads a record only when all
 * of it lies in the file. The fixture writes three people and then appends four stray bytes. Each
 * test sets currentRecord, and sometimes rewrites or repoints the database, before calling a
 * command and checking its result and the state it leaves.
 */
#include "commands/browse.h"

#include <gtest/gtest.h>

#include "peoplefixture.h"
#include "files/fileerror.h"
#include "text/fixedtext.h"
#include "tempfolder.h"

namespace raffolo {
namespace {

using testing::Person;
using testing::TempFolder;
using testing::writePeople;

// A database of three people, A to C, with a part-record after them.
class BrowseTest : public ::testing::Test {
protected:
    void SetUp() override {
        writePeople(path, {{"1", "A", "Ann"}, {"2", "B", "Bo"}, {"3", "C", "Cy"}});
        // The four appended bytes leave a part-record after the third person, so the tests can
        // check that it is never counted or shown.
        folder.write("club.dat", folder.read("club.dat") + "tail");
        state.databasePath = path;
    }
    std::string lastName() const {
        return std::string(trimmed(state.currentPerson.field(PersonField::LastName)));
    }

    TempFolder folder;
    const std::string path = folder.file("club.dat");
    AppState state;
};

TEST_F(BrowseTest, StepsStayAmongTheWholeRecords) {
    struct Case {
        std::int32_t from;
        BrowseStep step;
        std::int32_t to;
        const char* shown;
    };
    // A current record past the end (the file shrank meanwhile) comes back to
    // the last whole one; the part-record is never shown.
    for (const Case& c : {Case{2, BrowseStep::First, 1, "A"}, Case{2, BrowseStep::Back, 1, "A"},
                          Case{1, BrowseStep::Back, 1, "A"}, Case{2, BrowseStep::Forward, 3, "C"},
                          Case{3, BrowseStep::Forward, 3, "C"}, Case{1, BrowseStep::Last, 3, "C"},
                          Case{7, BrowseStep::Back, 3, "C"}, Case{7, BrowseStep::Forward, 3, "C"},
                          Case{7, BrowseStep::First, 1, "A"}}) {
        state.currentRecord = c.from;
        // The shown person is cleared before each step, so the last name checked afterwards can
        // only come from the record the step read.
        state.currentPerson = PersonRecord();
        ASSERT_TRUE(browse(state, c.step)) << "from " << c.from;
        EXPECT_EQ(state.currentRecord, c.to) << "from " << c.from;
        EXPECT_EQ(lastName(), c.shown) << "from " << c.from;
    }
}

TEST_F(BrowseTest, NoCurrentRecordReadsNothing) {
    state.currentRecord = 0;
    // With currentRecord at 0, browse returns false and leaves both the record number and the
    // shown person as they were, even on an empty file.
    folder.write("club.dat", "");
    EXPECT_FALSE(browse(state, BrowseStep::Last));
    EXPECT_EQ(state.currentRecord, 0);
    EXPECT_EQ(state.currentPerson, PersonRecord());
}

TEST_F(BrowseTest, ADatabaseEmptiedOrGoneMeanwhileIsAFileError) {
    state.currentRecord = 2;
    folder.write("club.dat", "tail");  // no whole record left
    EXPECT_THROW(browse(state, BrowseStep::Forward), FileError);
    state.databasePath = folder.file("gone.dat");
    EXPECT_THROW(browse(state, BrowseStep::First), FileError);
    EXPECT_FALSE(folder.exists("gone.dat"));  // browsing creates nothing
    EXPECT_EQ(state.currentRecord, 2);
}

TEST_F(BrowseTest, TheEditedRecordIsReloadedOnlyWhenWhollyThere) {
    // Record 0, record 4 (only the stray bytes lie there), and a negative number all fall outside
    // the three whole records, so nothing is loaded.
    for (const std::int32_t n : {0, 4, -1}) {
        state.currentRecord = n;
        EXPECT_FALSE(loadEditedRecord(state)) << n;
        EXPECT_EQ(state.currentPerson, PersonRecord()) << n;
    }
    state.currentRecord = 2;
    ASSERT_TRUE(loadEditedRecord(state));
    EXPECT_EQ(lastName(), "B");
    EXPECT_EQ(state.currentRecord, 2);

    // Unlike browse, a missing database makes loadEditedRecord return false instead of throwing,
    // and the file is not created.
    state.databasePath = folder.file("gone.dat");
    state.currentPerson = PersonRecord();
    EXPECT_FALSE(loadEditedRecord(state));
    EXPECT_FALSE(folder.exists("gone.dat"));
    EXPECT_EQ(state.currentPerson, PersonRecord());
}

}  // namespace
}  // namespace raffolo
