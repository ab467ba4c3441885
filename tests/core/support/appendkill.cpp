#include "appendkill.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

namespace raffolo::testing {

namespace {
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}
// The records there before, byte for byte, then whole records of the
// completed result (the appended ones start at `appendStart`). A kill that
// lands inside the one write of a record that spans two memory pages can
// leave that record's first page only: a torn last record, allowed when it
// is the beginning of the record the completed run has there. Returns true
// for a torn last record.
bool checkAfterKill(const AppendKillCase& command, const std::string& before,
                    const std::string& complete, std::size_t appendStart, const std::string& now) {
    EXPECT_GE(now.size(), appendStart);
    if (now.size() < appendStart) return false;
    for (std::size_t at = 0; at < appendStart; at += command.recordSize) {
        const std::size_t length = std::min(command.recordSize, appendStart - at);
        EXPECT_EQ(now.compare(at, length, before, at, length), 0)
            << "old record " << at / command.recordSize + 1 << " damaged";
    }
    EXPECT_LE(now.size(), complete.size());
    EXPECT_EQ(now.compare(appendStart, std::string::npos, complete, appendStart,
                          now.size() - appendStart),
              0)
        << "appended records differ from the completed run's";
    const bool torn = (now.size() - appendStart) % command.recordSize != 0;
    if (torn) {
        EXPECT_EQ(now.size() % static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)), 0u)
            << "a torn record that does not end at a page boundary: " << now.size() << " bytes";
    }
    return torn;
}

}  // namespace

bool runInChild(const std::function<void()>& work, long killAfterMicros) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        ADD_FAILURE() << "fork failed";
        return false;
    }
    if (child == 0) {
        try {
            work();
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(0);
    }
    if (killAfterMicros >= 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(killAfterMicros));
        ::kill(child, SIGKILL);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return true;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child failed: " << status;
    return false;
}

KillFigures runAppendKillTest(const AppendKillCase& command, int mostKills, double budgetSeconds) {
    SCOPED_TRACE(command.name);
    KillFigures figures;
    const auto start = Clock::now();
    TempFolder folder;

    command.prepare(folder);
    const std::string before = folder.read(command.database);
    const auto cleanStart = Clock::now();
    EXPECT_FALSE(runInChild([&] { command.run(folder); }, -1));
    const double cleanRun = secondsSince(cleanStart);
    const std::string complete = folder.read(command.database);
    if (complete.size() <= before.size()) {
        ADD_FAILURE() << "the command appended nothing";
        return figures;
    }
    // Where the appended records start: after the records counted before.
    const std::size_t wholeBefore = before.size() / command.recordSize * command.recordSize;
    const std::size_t appendStart =
        complete.compare(0, before.size(), before) == 0 ? before.size() : wholeBefore;

    std::mt19937 random(20261212);
    // Kill moments are drawn below `latest`, which shrinks when runs finish
    // first (a busy machine makes the first, timed run slow) and grows back
    // when they are killed.
    double latest = cleanRun * 1.1e6;
    // A loaded machine makes every run slow: the budget is stretched (up to
    // five times) until the fewest kills worth a verdict have been made.
    const auto wantMore = [&] {
        const double spent = secondsSince(start);
        if (figures.kills >= mostKills || spent >= 5 * budgetSeconds) return false;
        return spent < budgetSeconds || figures.kills < kFewestKills;
    };
    while (wantMore()) {
        command.prepare(folder);
        const long delay =
            std::uniform_int_distribution<long>(0, static_cast<long>(latest))(random);
        if (!runInChild([&] { command.run(folder); }, delay)) {
            ++figures.finished;
            latest *= 0.7;
            EXPECT_EQ(folder.read(command.database), complete);
            continue;
        }
        latest = std::min(latest * 1.05, cleanRun * 1.5e6);
        ++figures.kills;
        const std::string now = folder.read(command.database);
        SCOPED_TRACE("kill " + std::to_string(figures.kills) + " after " + std::to_string(delay) +
                     " us");
        // Killed before its first write, the file is as it was (a torn tail
        // it would have overwritten included).
        if (now != before && checkAfterKill(command, before, complete, appendStart, now))
            ++figures.torn;
        if (::testing::Test::HasFailure()) break;
    }
    figures.seconds = secondsSince(start);
    std::printf(
        "[kill test] %s: %d kills survived (%d left a torn last record), %d runs finished "
        "first, %.1f s\n",
        command.name.c_str(), figures.kills, figures.torn, figures.finished, figures.seconds);
    return figures;
}

}  // namespace raffolo::testing
