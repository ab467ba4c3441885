// A whole-file rewrite killed at a random moment must leave the database
// holding either its complete old or its complete new content.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <random>
#include <thread>

#include "commands/alphabetize.h"
#include "commands/deleterecords.h"
#include "records/personrecord.h"
#include "tempfolder.h"

namespace raffolo {
namespace {

using testing::TempFolder;
using Clock = std::chrono::steady_clock;

// The kill loop runs at least kLeastKills times even past kTimeBudget, and it stops at kMostKills
// or once the budget has passed, whichever comes first.
constexpr int kRecords = 40000;  // about 20 MB
constexpr int kLeastKills = 8;
constexpr int kMostKills = 30;
constexpr auto kTimeBudget = std::chrono::seconds(9);  // per command

std::string generatedDatabase() {
    // The fixed seed makes every run build the same database, drawing from seven names that mix
    // case, leading spaces, an empty name and a shared prefix.
    std::mt19937 random(7);
    const char* const names[] = {"Smith", "adams", "Lee", "  Zed", "Brown", "Smithers", ""};
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(kRecords) * kPersonRecordSize);
    for (int i = 0; i < kRecords; ++i) {
        PersonRecord p;
        p.setField(PersonField::Code, std::to_string(i));
        p.setField(PersonField::LastName, names[random() % 7]);
        // The notes letter cycles with i, so neighbouring records differ and a record written into
        // the wrong slot fails the record-by-record comparison.
        p.setField(PersonField::Notes, std::string(200, char('a' + i % 26)));
        bytes.append(p.data(), kPersonRecordSize);
    }
    return bytes;
}

// Runs `command` in a child process; returns its run time, or kills it after
// `delay` and returns nothing.
double runChild(const std::function<void()>& command, std::chrono::microseconds delay, bool kill) {
    const auto start = Clock::now();
    const pid_t child = fork();
    // The forked child ends with _exit, so it skips the parent's atexit handlers and buffered
    // output; 2 marks a thrown exception and 0 success.
    if (child == 0) {
        try {
            command();
        } catch (...) {
            _exit(2);
        }
        _exit(0);
    }
    // SIGKILL cannot be caught, so the command gets no chance to tidy up; a child that already
    // finished is still unreaped, so kill reaches no other process.
    if (kill) {
        std::this_thread::sleep_for(delay);
        ::kill(child, SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Only an uninterrupted run must exit with 0; a killed child's status reports the signal
    // instead.
    if (!kill) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Kills `command` at random moments, each time on a fresh copy of
// `oldContent`; afterwards the database must equal `oldContent` or
// `newContent` exactly.
void killRepeatedly(const TempFolder& folder, const std::function<void()>& command,
                    const std::string& oldContent, const std::string& newContent) {
    folder.write("club.dat", oldContent);
    // Kill moments range from 0 to 1.2 times this run's time in microseconds: a 0.5 s run gives 0
    // to 600000, so some kills land after completion.
    const double fullRun = runChild(command, {}, false);
    ASSERT_EQ(folder.read("club.dat"), newContent) << "an uninterrupted run";

    std::mt19937 random(11);
    std::uniform_int_distribution<long> moment(0, static_cast<long>(fullRun * 1.2e6));
    int kills = 0, old = 0, fresh = 0;
    const auto stop = Clock::now() + kTimeBudget;
    while (kills < kLeastKills || (kills < kMostKills && Clock::now() < stop)) {
        folder.write("club.dat", oldContent);
        runChild(command, std::chrono::microseconds(moment(random)), true);
        ++kills;
        const std::string now = folder.read("club.dat");
        if (now == oldContent) {
            ++old;
        } else {
            ++fresh;
            // Any content other than the old one must be the new one exactly, compared record by
            // record so a failure names the first differing record.
            ASSERT_EQ(now.size(), newContent.size()) << "kill " << kills;
            for (std::size_t at = 0; at < now.size(); at += kPersonRecordSize)
                ASSERT_EQ(now.compare(at, kPersonRecordSize, newContent, at, kPersonRecordSize), 0)
                    << "record " << at / kPersonRecordSize + 1 << " after kill " << kills;
        }
    }
    std::printf("%d kills: %d left the old content, %d the new\n", kills, old, fresh);
}

TEST(RewriteKillTest, DeleteKilledAnywhereLosesNoRecord) {
    TempFolder folder;
    const std::string oldContent = generatedDatabase();
    constexpr int kDoomed = kRecords / 2;
    std::string newContent = oldContent;
    // kDoomed is 20000, and currentRecord counts from 1, so the erased bytes start at record
    // offset 19999.
    newContent.erase(static_cast<std::size_t>(kDoomed - 1) * kPersonRecordSize, kPersonRecordSize);
    const std::string path = folder.file("club.dat");
    killRepeatedly(
        folder,
        [&] {
            AppState state;
            state.databasePath = path;
            splitDatabasePath(state);
            state.currentRecord = kDoomed;
            deleteRecord(state);
        },
        oldContent, newContent);
}

TEST(RewriteKillTest, SortKilledAnywhereLosesNoRecord) {
    TempFolder folder;
    const std::string oldContent = generatedDatabase();
    const std::string path = folder.file("club.dat");
    const auto sortIt = [&] {
        AppState state;
        state.databasePath = path;
        splitDatabasePath(state);
        state.currentRecord = 1;
        alphabetize(state);
    };
    folder.write("club.dat", oldContent);
    // The sorted content comes from a real run rather than being computed, and ASSERT_NE keeps the
    // old and new contents distinguishable.
    sortIt();
    const std::string newContent = folder.read("club.dat");
    ASSERT_NE(newContent, oldContent);
    killRepeatedly(folder, sortIt, oldContent, newContent);
}

}  // namespace
}  // namespace raffolo
