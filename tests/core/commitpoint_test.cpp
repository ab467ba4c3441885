// The commit points of the commands that change the database: Delete, All
// Delete, Clear Omits, Alphabetize and Save Single. With each file operation
// failing in turn (once, and from then on), a command either throws and
// leaves the file and the state as they were, or returns with the file and
// the state exactly as a clean run leaves them; a failure after the change
// was made comes back as "not confirmed", naming the database.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <functional>

#include "testing/faultyfilesystem.h"
#include "peoplefixture.h"
#include "commands/alphabetize.h"
#include "files/changeoutcome.h"
#include "commands/clearomits.h"
#include "commands/deleterecords.h"
#include "commands/saving.h"
#include "tempfolder.h"

namespace raffolo {
namespace {

using testing::FaultyFileSystem;
using testing::makePerson;
using testing::stateFor;
using testing::TempFolder;
using testing::writePeople;

// What a command leaves in AppState that the window goes on to show; the
// database path within its folder, as every run has a folder of its own.
struct Shown {
    std::string databasePath;
    std::int32_t currentRecord;
    std::int32_t recordCount;
    PersonRecord currentPerson;

    Shown(const AppState& s, const TempFolder& folder)
        : databasePath(s.databasePath.substr(folder.path().string().size())),
          currentRecord(s.currentRecord),
          recordCount(s.recordCount),
          currentPerson(s.currentPerson) {}
    bool operator==(const Shown&) const = default;
};

ChangeOutcome saved(const SaveOutcome& outcome) {
    return outcome;
}

struct Command {
    const char* name;
    int people;  // how many of the five people the database starts with
    std::int32_t currentRecord;
    std::function<ChangeOutcome(AppState&)> run;
};

const Command kCommands[] = {
    {"Delete record 3 of 5", 5, 3, [](AppState& s) { return deleteRecord(s); }},
    {"Delete the last record", 5, 5, [](AppState& s) { return deleteRecord(s); }},
    {"Delete the only record", 1, 1, [](AppState& s) { return deleteRecord(s); }},
    {"All Delete", 5, 2, [](AppState& s) { return deleteAll(s); }},
    {"Clear Omits", 5, 2, [](AppState& s) { return clearOmits(s); }},
    {"Alphabetize", 5, 2, [](AppState& s) { return alphabetize(s); }},
    {"Save Single (append)", 5, 2, [](AppState& s) { return saved(saveSingle(s)); }},
    {"Save Single (edit)", 5, 2,
     [](AppState& s) {
         s.editMode = true;
         return saved(saveSingle(s));
     }},
};

// Five people out of order, some omitted; the first `count` of them.
void prepare(const TempFolder& folder, int count) {
    std::vector<PersonRecord> people = {
        makePerson({.code = "1", .lastName = "Moss", .omit = "Y"}), makePerson({"2", "Adams"}),
        makePerson({.code = "3", .lastName = "Zeller", .omit = "Y"}), makePerson({"4", "Brown"}),
        makePerson({.code = "5", .lastName = "Adams", .omit = "X"})};
    people.resize(static_cast<std::size_t>(count));
    writePeople(folder.file("club.dat"), people);
}

AppState startState(const TempFolder& folder, std::int32_t currentRecord, FileSystem& files) {
    AppState state = stateFor(folder.file("club.dat"), currentRecord);
    state.files = &files;
    state.currentPerson = makePerson({"0", "Shown"});
    totalRecords(state);
    return state;
}

// Runs the command with no failure: the file and state it completes with,
// and how many file operations it makes.
struct CleanRun {
    std::string bytes;
    Shown shown;
    int operations;
};

CleanRun cleanRun(const Command& command) {
    TempFolder folder;
    prepare(folder, command.people);
    FaultyFileSystem faults;
    AppState state = startState(folder, command.currentRecord, faults);
    faults.clear();
    const ChangeOutcome outcome = command.run(state);
    const int operations = faults.operationCount();
    faults.clear();
    EXPECT_TRUE(outcome.changed) << command.name;
    EXPECT_FALSE(outcome.unconfirmed) << command.name;
    return {folder.read("club.dat"), Shown(state, folder), operations};
}

TEST(CommitPointTest, BeforeItNothingChangesAfterItTheCommandFinishes) {
    for (const Command& command : kCommands) {
        SCOPED_TRACE(command.name);
        const CleanRun clean = cleanRun(command);
        int unconfirmedRuns = 0;
        for (const bool persistent : {false, true}) {
            for (int n = 1; n <= clean.operations; ++n) {
                SCOPED_TRACE((persistent ? "persistent failure of operation "
                                         : "single failure of operation ") +
                             std::to_string(n));
                TempFolder folder;
                prepare(folder, command.people);
                FaultyFileSystem faults;
                AppState state = startState(folder, command.currentRecord, faults);
                const std::string before = folder.read("club.dat");
                const Shown shownBefore(state, folder);
                faults.clear();
                faults.failOperation(n, persistent ? ENOSPC : EIO, persistent);
                std::optional<ChangeOutcome> outcome;
                try {
                    outcome = command.run(state);
                } catch (const FileError& error) {
                    faults.clear();
                    EXPECT_EQ(folder.read("club.dat"), before) << error.what();
                    EXPECT_TRUE(Shown(state, folder) == shownBefore) << error.what();
                    EXPECT_FALSE(folder.exists("temp2.dat"));
                    EXPECT_FALSE(folder.exists("tempdb.dat"));
                    continue;
                }
                faults.clear();
                ASSERT_TRUE(outcome->changed);
                EXPECT_TRUE(folder.read("club.dat") == clean.bytes);
                EXPECT_TRUE(Shown(state, folder) == clean.shown);
                EXPECT_FALSE(folder.exists("temp2.dat"));
                EXPECT_FALSE(folder.exists("tempdb.dat"));
                if (outcome->unconfirmed) {
                    ++unconfirmedRuns;
                    EXPECT_EQ(outcome->unconfirmed->path(), folder.file("club.dat"));
                    EXPECT_NE(outcome->unconfirmed->reason(), "");
                }
            }
        }
        // Every command has a step after its commit point, and its failure
        // was reported rather than absorbed.
        EXPECT_GE(unconfirmedRuns, 2);
        std::printf("[commit point] %s: %d file operations, %d faulted runs ended unconfirmed\n",
                    command.name, clean.operations, unconfirmedRuns);
    }
}

}  // namespace
}  // namespace raffolo
