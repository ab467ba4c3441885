// Two copies of the program on one folder, each a process of its own: the
// second copy of a database only reads it, and the one history both append
// to loses no pick.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "othercopy.h"
#include "peoplefixture.h"
#include "pick/randompick.h"
#include "commands/alphabetize.h"
#include "commands/databasesource.h"
#include "commands/deleterecords.h"
#include "records/historyrecord.h"
#include "records/recordfile.h"
#include "commands/saving.h"
#include "tempfolder.h"

namespace raffolo {
namespace {

using testing::CopyStep;
using testing::makePeople;
using testing::makePerson;
using testing::numberedPeople;
using testing::OtherCopy;
using testing::readPeople;
using testing::TempFolder;
using testing::writePeople;

std::string trimmedField(const PersonRecord& person, PersonField field) {
    std::string text(person.field(field));
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The codes of the people in `path`, in record order, e.g. "1 2 3".
std::string codesOf(const std::string& path) {
    std::string codes;
    for (const PersonRecord& person : readPeople(path))
        codes += (codes.empty() ? "" : " ") + trimmedField(person, PersonField::Code);
    return codes;
}

const char* lockText(const DatabaseLock& lock) {
    switch (lock.state()) {
        case DatabaseLock::State::Owned:
            return "owned";
        case DatabaseLock::State::InUse:
            return "in use";
        case DatabaseLock::State::Unguarded:
            break;
    }
    return "unguarded";
}

// Makes `path` current as the database source window does.
CopyStep choose(const std::string& path) {
    return [path](AppState& state) {
        if (!openDatabaseSource(state, path)) return std::string("not opened");
        return std::string(lockText(state.databaseLock));
    };
}

// What a Delete press runs: the ownership check, then the delete of record n.
CopyStep deletePress(std::int32_t n) {
    return [n](AppState& state) {
        requireOwnership(state);
        state.currentRecord = n;
        deleteRecord(state);
        return codesOf(state.databasePath);
    };
}

std::string inUseRefusal(const std::string& path) {
    return "refused: " + path + ": " + File::kInUseReason +
           ", so this copy can only read it. To change it here, close the other copy and "
           "choose the database again.";
}

// The runs that lost records: A shows person 4 and B deletes record 1; A
// edits person 5 and B deletes record 2; both Multi-Save. B is refused each
// time, and A's commands land on the people A meant.
TEST(TwoCopiesTest, TheSecondCopyOfADatabaseOnlyReadsItAndTheFirstLosesNothing) {
    TempFolder folder;
    const std::string club = folder.file("club.dat");
    writePeople(club, numberedPeople(6, ""));
    OtherCopy a({
        choose(club),
        deletePress(4),
        [](AppState& state) {  // Edit person 5 (now record 4), then Save Single
            state.editMode = true;
            state.currentRecord = 4;
            state.currentPerson = readPeople(state.databasePath)[3];
            state.currentPerson.setField(PersonField::FirstName, "Edited");
            saveSingle(state);
            return codesOf(state.databasePath);
        },
        [](AppState& state) {
            alphabetize(state);
            return codesOf(state.databasePath);
        },
        [](AppState& state) {
            state.currentPerson = makePerson({"c", "Copy"});
            const SaveOutcome saved = multiSave(state, 2000);
            return std::to_string(saved.written);
        },
    });
    OtherCopy b({
        choose(club),
        deletePress(1),
        choose(club),
        deletePress(2),
        choose(club),
        [](AppState& state) {  // reading goes on while A owns the file
            requireOwnership(state);
            return std::string("writes");
        },
        choose(club),
        deletePress(1),
    });

    EXPECT_EQ(a.step(), "owned");
    EXPECT_EQ(b.step(), "in use");
    EXPECT_EQ(b.step(), inUseRefusal(club));
    EXPECT_EQ(a.step(), "1 2 3 5 6");
    // The delete put a new file in the database's place; its lock came along.
    EXPECT_EQ(b.step(), "in use");
    EXPECT_EQ(b.step(), inUseRefusal(club));
    EXPECT_EQ(a.step(), "1 2 3 5 6");
    EXPECT_EQ(trimmedField(readPeople(club)[3], PersonField::FirstName), "Edited");
    EXPECT_EQ(a.step(), "1 2 3 5 6");
    EXPECT_EQ(b.step(), "in use");

    a.start();  // Multi-Save while B tries to write too
    EXPECT_EQ(b.step(), inUseRefusal(club));
    EXPECT_EQ(a.finish(), "2000");
    EXPECT_EQ(readPeople(club).size(), 2005u);

    a.quit();  // the first copy ends: the database is free again
    EXPECT_EQ(b.step(), "owned");
    EXPECT_EQ(codesOf(folder.file("club.dat")).substr(0, 7), "1 2 3 5");
    EXPECT_EQ(b.step().substr(0, 7), "2 3 5 6");
}

// Both copies pick at once from databases of their own: every pick of both
// reaches the one history, and each person's Times Picked matches it.
TEST(TwoCopiesTest, PicksOfTwoCopiesAtOnceAllReachTheSharedHistory) {
    TempFolder folder;
    constexpr int kPeople = 12000;
    constexpr int kPicks = 11500;
    const std::string history = folder.file("history.dat");
    auto pickStep = [&](const std::string& path, std::uint64_t seed) -> CopyStep {
        return [=](AppState& state) {
            requireOwnership(state);
            PickRequest request{path, history, kPicks, "12-13-2026", fixedDrawSeed(seed)};
            request.flushToDisk = false;
            const PickOutcome outcome =
                runPick(request, state.currentPerson, [](const std::string&) {});
            return std::to_string(outcome.picked);
        };
    };
    writePeople(folder.file("a.dat"), numberedPeople(kPeople, "a"));
    writePeople(folder.file("b.dat"), numberedPeople(kPeople, "b"));
    OtherCopy a({choose(folder.file("a.dat")), pickStep(folder.file("a.dat"), 1)});
    OtherCopy b({choose(folder.file("b.dat")), pickStep(folder.file("b.dat"), 2)});
    ASSERT_EQ(a.step(), "owned");
    ASSERT_EQ(b.step(), "owned");
    a.start();
    b.start();
    EXPECT_EQ(a.finish(), std::to_string(kPicks));
    EXPECT_EQ(b.finish(), std::to_string(kPicks));

    const std::vector<HistoryRecord> picks = readHistory(systemFiles(), history);
    EXPECT_EQ(picks.size(), 2u * kPicks);
    EXPECT_EQ(std::filesystem::file_size(history), 2u * kPicks * kHistoryRecordSize);
    std::map<std::string, int> inHistory;
    for (const HistoryRecord& pick : picks) ++inHistory[std::string(pick.lastName())];
    for (const char* name : {"a.dat", "b.dat"}) {
        int picked = 0;
        int mismatched = 0;
        for (const PersonRecord& person : readPeople(folder.file(name))) {
            picked += person.timesPicked();
            const auto found = inHistory.find(std::string(person.field(PersonField::LastName)));
            const int recorded = found == inHistory.end() ? 0 : found->second;
            if (recorded != person.timesPicked()) ++mismatched;
        }
        EXPECT_EQ(picked, kPicks) << name;
        EXPECT_EQ(mismatched, 0) << name;
    }
}

// Deletes of two copies on two databases in one folder, at once: each copy
// builds its new file under the same temporary name, and neither may ever
// put the other's file in place of its own.
TEST(TwoCopiesTest, DeletesOnTwoDatabasesOfOneFolderNeverTakeTheOthersFile) {
    TempFolder folder;
    constexpr int kPeople = 300;
    constexpr int kDeletes = 120;
    // Each copy deletes its first person again and again; a delete refused
    // because the other copy is building its file is no loss.
    const CopyStep deletes = [](AppState& state) {
        int done = 0;
        for (int i = 0; i < kDeletes; ++i) {
            state.currentRecord = 1;
            try {
                deleteRecord(state);
                ++done;
            } catch (const FileError& error) {
                if (error.reason() != File::kInUseReason) return testing::refusal(error);
            }
        }
        return std::to_string(done);
    };
    writePeople(folder.file("a.dat"), numberedPeople(kPeople, "a"));
    writePeople(folder.file("b.dat"), numberedPeople(kPeople, "b"));
    OtherCopy a({choose(folder.file("a.dat")), deletes});
    OtherCopy b({choose(folder.file("b.dat")), deletes});
    ASSERT_EQ(a.step(), "owned");
    ASSERT_EQ(b.step(), "owned");
    a.start();
    b.start();
    const std::string doneA = a.finish();
    const std::string doneB = b.finish();
    for (const auto& [name, done] : {std::pair{std::string("a"), doneA}, {"b", doneB}}) {
        ASSERT_TRUE(!done.empty() && done.find_first_not_of("0123456789") == std::string::npos)
            << name << ": " << done;
        const int deleted = std::stoi(done);
        std::vector<PersonRecord> expected = makePeople(numberedPeople(kPeople, name));
        expected.erase(expected.begin(), expected.begin() + deleted);
        std::string expectedCodes;
        for (const PersonRecord& person : expected)
            expectedCodes +=
                (expectedCodes.empty() ? "" : " ") + trimmedField(person, PersonField::Code);
        EXPECT_EQ(codesOf(folder.file(name + ".dat")), expectedCodes) << name;
    }
    EXPECT_FALSE(folder.exists("temp2.dat"));
}

// While the owner replaces the database again and again, a second copy that
// keeps choosing it never ends up holding the lock of a file no longer there.
TEST(TwoCopiesTest, ASecondCopyNeverOwnsTheDatabaseWhileTheOwnerReplacesIt) {
    TempFolder folder;
    const std::string club = folder.file("club.dat");
    writePeople(club, numberedPeople(200, ""));
    OtherCopy a({choose(club), [](AppState& state) {
                     for (int i = 0; i < 150; ++i) {
                         state.currentRecord = 1;
                         deleteRecord(state);
                     }
                     return codesOf(state.databasePath).substr(0, 3);
                 }});
    OtherCopy b({[club](AppState&) {
        int owned = 0;
        for (int i = 0; i < 3000; ++i)
            if (DatabaseLock::take(systemFiles(), club).state() != DatabaseLock::State::InUse)
                ++owned;
        return std::to_string(owned);
    }});
    ASSERT_EQ(a.step(), "owned");
    a.start();
    b.start();
    EXPECT_EQ(b.finish(), "0");
    EXPECT_EQ(a.finish(), "151");
}

// Another program puts a copy of the database in its place (a restore from a
// backup, a file manager's replace: cp, then mv over it) or removes it while
// a copy owns it. A second copy that chooses it then finds the new file free
// and takes it; the first must not go on writing on the strength of its old
// lock, or both append to one file at once and people are lost.
TEST(TwoCopiesTest, ADatabaseReplacedByAnotherProgramIsNotWrittenUnderTheOldLock) {
    TempFolder folder;
    const std::string club = folder.file("club.dat");
    writePeople(club, numberedPeople(1000, ""));
    const auto multiSavePress = [](int copies) -> CopyStep {
        return [copies](AppState& state) {
            requireOwnership(state);
            state.currentPerson = makePerson({"c", "Copy"});
            return std::to_string(multiSave(state, copies, {}).written);
        };
    };
    const std::string replaced =
        "refused: " + club + ": It was replaced or removed by another program";
    const auto startsWith = [](const std::string& text, const std::string& start) {
        return text.compare(0, start.size(), start) == 0;
    };

    OtherCopy a({choose(club), multiSavePress(20000), multiSavePress(5)});
    OtherCopy b({choose(club), multiSavePress(20000)});
    ASSERT_EQ(a.step(), "owned");
    std::filesystem::copy_file(club, folder.file("copy"));
    std::filesystem::rename(folder.file("copy"), club);
    ASSERT_EQ(b.step(), "owned");
    a.start();
    b.start();
    const std::string first = a.finish();
    EXPECT_TRUE(startsWith(first, replaced)) << first;
    EXPECT_NE(first.find("in use by another copy of Raffolo"), std::string::npos) << first;
    EXPECT_EQ(b.finish(), "20000");
    EXPECT_EQ(readPeople(club).size(), 21000u);
    // The first copy now only reads the file the second one holds.
    EXPECT_EQ(a.step(), inUseRefusal(club));
    EXPECT_EQ(readPeople(club).size(), 21000u);

    // Removed under the owner: refused once, saying so; the owner then holds
    // the file found at the path, which its next command writes.
    b.quit();
    OtherCopy c({choose(club), multiSavePress(5), multiSavePress(5)});
    ASSERT_EQ(c.step(), "owned");
    std::filesystem::remove(club);
    const std::string removed = c.step();
    EXPECT_TRUE(startsWith(removed, replaced)) << removed;
    EXPECT_NE(removed.find("This copy now works on the file found there"), std::string::npos)
        << removed;
    EXPECT_EQ(readPeople(club).size(), 0u);
    EXPECT_EQ(c.step(), "5");
    EXPECT_EQ(readPeople(club).size(), 5u);
}

}  // namespace
}  // namespace raffolo
