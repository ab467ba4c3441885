// A pick killed at random moments: after the next start completes what it
// was writing, the history holds one record for each person it stamped, and
// the draw log shows the run as never finished.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <thread>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

#include "appendkill.h"
#include "peoplefixture.h"
#include "pick/drawcheck.h"
#include "pick/drawcompletion.h"
#include "pick/drawjournal.h"
#include "pick/randompick.h"
#include "records/historyrecord.h"
#include "tempfolder.h"

namespace raffolo {
namespace {

using testing::TempFolder;

constexpr const char* kToday = "12-13-2026";
constexpr int kPeople = 110000;
constexpr std::int64_t kPicks = 100000;

using Clock = std::chrono::steady_clock;

// A pick stopped between its two entries stays in the log; the check says so.
TEST(DrawKillTest, ARunThatNeverEndedIsReported) {
    TempFolder folder;
    testing::writePeople(folder.file("people2.dat"), testing::numberedPeople(20, "C"));
    const auto pick = [&](std::uint64_t seed, std::function<bool(std::int64_t)> keepGoing) {
        PickRequest request{folder.file("people2.dat"), folder.file("history.dat"), 10, kToday,
                            fixedDrawSeed(seed)};
        request.logPath = folder.file("draws.log");
        request.picksPerBatch = 3;
        request.progress.advance = std::move(keepGoing);
        PersonRecord current;
        runPick(request, current, [](const std::string&) {});
    };
    pick(1, nullptr);
    EXPECT_FALSE(testing::runInChild(
        [&] {
            pick(2, [](std::int64_t accepted) {
                if (accepted == 4) std::_Exit(0);
                return true;
            });
        },
        -1));
    const DrawLogCheck check = checkDrawLog(systemFiles(), folder.file("draws.log"));
    ASSERT_EQ(check.draws.size(), 2u);
    EXPECT_TRUE(check.draws[0].passed);
    EXPECT_FALSE(check.draws[1].passed);
    EXPECT_EQ(check.draws[1].verdict, "Draw 2 started and never finished.");
    // The next pick is draw 3, and checks out.
    pick(3, nullptr);
    const DrawLogCheck after = checkDrawLog(systemFiles(), folder.file("draws.log"));
    ASSERT_EQ(after.draws.size(), 3u);
    EXPECT_TRUE(after.draws[2].passed) << after.draws[2].verdict;
}

TEST(DrawKillTest, EveryHistoryRecordOfAKilledPickHasItsStampedPerson) {
    const std::string pristine =
        testing::recordBytes(testing::makePeople(testing::numberedPeople(kPeople, "K")));
    TempFolder folder;
    const auto prepare = [&] {
        folder.write("people2.dat", pristine);
        folder.write("history.dat", "");
        folder.write("draws.log", "");
    };
    const auto pick = [&] {
        PickRequest request{folder.file("people2.dat"), folder.file("history.dat"), kPicks, kToday,
                            newDrawSeed()};
        request.logPath = folder.file("draws.log");
        // Batches as a large pick makes them, but more of them.
        request.picksPerBatch = 30000;
        PersonRecord current;
        runPick(request, current, [](const std::string&) {});
    };
    prepare();
    const auto start = Clock::now();
    EXPECT_FALSE(testing::runInChild(pick, -1));
    const double cleanMicros =
        std::chrono::duration<double, std::micro>(Clock::now() - start).count();

    std::mt19937 random(20261213);
    int kills = 0;
    int completed = 0;
    const auto began = Clock::now();
    // A loaded machine makes every run slow: the budget stretches (to four
    // times) until enough kills have been made to judge by.
    const auto wantMore = [&] {
        const auto spent = Clock::now() - began;
        if (kills >= 10 || spent >= std::chrono::seconds(100)) return false;
        return spent < std::chrono::seconds(25) || kills < 5;
    };
    while (wantMore()) {
        prepare();
        const long at = std::uniform_int_distribution<long>(0, static_cast<long>(cleanMicros * 0.9))(random);
        if (!testing::runInChild(pick, at)) continue;
        ++kills;
        SCOPED_TRACE("killed after " + std::to_string(at) + " us");
        const std::vector<std::string> notes =
            completeInterruptedDraws(systemFiles(), folder.file("draws.log"));
        completed += static_cast<int>(notes.size());
        for (const std::string& note : notes)
            EXPECT_EQ(note.find("could not"), std::string::npos) << note;

        // Person for person: each history record is one stamped person's pick.
        const std::string history = folder.read("history.dat");
        EXPECT_EQ(history.size() % kHistoryRecordSize, 0u);
        std::map<std::string, int> records;
        for (std::size_t at = 0; at + kHistoryRecordSize <= history.size(); at += kHistoryRecordSize)
            ++records[history.substr(at, kHistoryRecordSize)];
        std::size_t stamped = 0;
        for (const PersonRecord& person : testing::readPeople(folder.file("people2.dat"))) {
            if (person.timesPicked() == 0) continue;
            ++stamped;
            ASSERT_EQ(person.timesPicked(), 1);
            const HistoryRecord pick(person, kToday);
            const std::string bytes(pick.data(), kHistoryRecordSize);
            ASSERT_EQ(records[bytes], 1) << "a stamped person without their history record";
            records.erase(bytes);
        }
        EXPECT_TRUE(records.empty()) << records.size() << " history records of nobody stamped";
        // Whole batches only.
        EXPECT_TRUE(stamped % 30000 == 0 || stamped == kPicks) << stamped << " stamped";

        const DrawLogCheck check = checkDrawLog(systemFiles(), folder.file("draws.log"));
        for (const DrawCheck& draw : check.draws)
            EXPECT_TRUE(draw.passed ||
                        draw.verdict.find("started and never finished") != std::string::npos)
                << draw.verdict;
    }
    EXPECT_GE(kills, 5);
    std::printf("%d kills, %d batches completed after them\n", kills, completed);
}

// A second copy started while the first is picking leaves the running draw
// alone: only its own copy, or after a kill the next start, completes it.
TEST(DrawKillTest, ARunningDrawIsNotTouchedByAnotherCopy) {
    TempFolder folder;
    testing::writePeople(folder.file("people2.dat"), testing::numberedPeople(40, "C"));
    const std::string log = folder.file("draws.log");
    const std::string paused = folder.file("paused");
    pid_t child = ::fork();
    if (child == 0) {
        PickRequest request{folder.file("people2.dat"), folder.file("history.dat"), 10, kToday,
                            fixedDrawSeed(7)};
        request.logPath = log;
        request.picksPerBatch = 2;
        request.progress.advance = [&](std::int64_t accepted) {
            if (accepted == 5) {
                std::FILE* mark = std::fopen(paused.c_str(), "w");
                if (mark != nullptr) std::fclose(mark);
                std::this_thread::sleep_for(std::chrono::seconds(2));
            }
            return true;
        };
        PersonRecord current;
        try {
            runPick(request, current, [](const std::string&) {});
        } catch (...) {
            std::_Exit(2);
        }
        std::_Exit(0);
    }
    while (!std::filesystem::exists(paused)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const std::string during = folder.read("draws.log");
    ASSERT_NE(during.find("draw 1 batch"), std::string::npos);
    // A start and a pick's look at the log, while the draw runs.
    EXPECT_TRUE(completeInterruptedDraws(systemFiles(), log).empty());
    EXPECT_TRUE(completeInterruptedDraws(systemFiles(), log, true, false).empty());
    EXPECT_EQ(folder.read("draws.log"), during);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const DrawLogCheck check = checkDrawLog(systemFiles(), log);
    ASSERT_EQ(check.draws.size(), 1u);
    EXPECT_TRUE(check.draws[0].passed) << check.draws[0].verdict;
    EXPECT_EQ(folder.read("draws.log").find("completed"), std::string::npos);
}

}  // namespace
}  // namespace raffolo
