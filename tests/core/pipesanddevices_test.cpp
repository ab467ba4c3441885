// Special files in place of the program's files: a pipe (FIFO), /dev/null,
// /dev/zero and a link to one. Each is refused, naming the file and the
// reason, before anything is written, and none makes a command wait: every
// case runs in a child process that is killed, failing the test, when it
// has not finished in time.

#ifndef _WIN32

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

#include "commands/databasesource.h"
#include "commands/historysearch.h"
#include "commands/saving.h"
#include "exchange/importpeople.h"
#include "files/fileerror.h"
#include "peoplefixture.h"
#include "pick/randompick.h"
#include "records/historyrecord.h"
#include "tempfolder.h"

namespace raffolo {
namespace {

using testing::fullPeople;
using testing::fullPerson;
using testing::stateFor;
using testing::TempFolder;

constexpr int kTimeLimitMs = 10000;

// Runs `work` in a child process and returns the text it returns (a
// FileError thrown becomes "refused: <path>: <reason>"), or "hung" when the
// child has not finished within the time limit; it is then killed.
std::string withinTimeLimit(const std::function<std::string()>& work) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return "no pipe";
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return "no fork";
    if (child == 0) {
        ::close(pipeEnds[0]);
        std::string text;
        try {
            text = work();
        } catch (const FileError& error) {
            text = "refused: " + error.path() + ": " + error.reason();
        } catch (const std::exception& error) {
            text = std::string("failed: ") + error.what();
        }
        const char* at = text.data();
        std::size_t left = text.size();
        while (left > 0) {
            const ssize_t put = ::write(pipeEnds[1], at, left);
            if (put <= 0) break;
            at += put;
            left -= static_cast<std::size_t>(put);
        }
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::string text;
    bool hung = false;
    for (;;) {
        pollfd ready{pipeEnds[0], POLLIN, 0};
        const int polled = ::poll(&ready, 1, kTimeLimitMs);
        if (polled == 0) {
            hung = true;
            break;
        }
        if (polled < 0) continue;
        char buffer[4096];
        const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (got <= 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeEnds[0]);
    if (hung) ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    return hung ? "hung" : text;
}

std::string refused(const std::string& path, const std::string& reason) {
    return "refused: " + path + ": " + reason;
}

ExchangeTicks lastNameOnly() {
    ExchangeTicks ticks{};
    ticks[0] = true;
    return ticks;
}

const std::string kPipe = "It is a pipe (FIFO), not an ordinary file";
const std::string kDevice = "It is a device, not an ordinary file";

class SpecialFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.write("club.dat", fullPeople({"Ann", "Bob"}));
        folder.write("in.txt", "\"Imported\"\r\n");
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
        ASSERT_EQ(::mkfifo(readOnlyPipe.c_str(), 0444), 0);
        std::filesystem::create_symlink("/dev/null", nullLink);
    }

    TempFolder folder;
    const std::string club = folder.file("club.dat");
    const std::string pipe = folder.file("pipe");
    const std::string readOnlyPipe = folder.file("readonly-pipe");
    const std::string nullLink = folder.file("null-link");
};

// Saving, Multi-Save and Import into a database that keeps nothing said
// "added" while nothing was stored; choosing a pipe as the database froze
// the program.
TEST_F(SpecialFilesTest, ASpecialFileIsNoDatabase) {
    struct Case {
        std::string database;
        std::string reason;
    };
    const Case cases[] = {
        {"/dev/null", kDevice},
        {nullLink, kDevice},
        {pipe, kPipe},
        {readOnlyPipe, kPipe},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.database);
        EXPECT_EQ(withinTimeLimit([&] {
                      AppState state = stateFor(c.database, 0, fullPerson("New"));
                      saveSingle(state);
                      return std::string("saved");
                  }),
                  refused(c.database, c.reason));
        EXPECT_EQ(withinTimeLimit([&] {
                      AppState state = stateFor(c.database, 0, fullPerson("New"));
                      return std::to_string(multiSave(state, 1000, {}).written);
                  }),
                  refused(c.database, c.reason));
        EXPECT_EQ(withinTimeLimit([&] {
                      const ImportOutcome outcome =
                          importPeople({folder.file("in.txt"), c.database, lastNameOnly(), "x"});
                      if (outcome.succeeded()) return std::to_string(outcome.appended);
                      return refused(outcome.stoppedBy->path(), outcome.stoppedBy->reason());
                  }),
                  refused(c.database, c.reason));
        EXPECT_EQ(withinTimeLimit([&] {
                      AppState state = stateFor(club);
                      std::optional<FileError> failure;
                      if (openDatabaseSource(state, c.database, &failure))
                          return state.databasePath;
                      return refused(failure->path(), failure->reason()) + " | current " +
                             state.databasePath;
                  }),
                  refused(c.database, c.reason) + " | current " + club);
    }
}

// A pick with /dev/null as the history stamped people whose picks were
// lost; with a pipe as the history, the pick and the history window froze.
TEST_F(SpecialFilesTest, ASpecialFileIsNoHistory) {
    const std::string people = folder.read("club.dat");
    for (const std::string& history : {std::string("/dev/null"), nullLink, pipe}) {
        SCOPED_TRACE(history);
        const std::string reason = history == pipe ? kPipe : kDevice;
        EXPECT_EQ(withinTimeLimit([&] {
                      PersonRecord current;
                      const PickOutcome outcome = runPick({club, history, 1, "12-13-2026", 7},
                                                          current, [](const std::string&) {});
                      return std::to_string(outcome.picked);
                  }),
                  refused(history, reason));
        EXPECT_EQ(folder.read("club.dat"), people) << "a person was stamped";
        EXPECT_EQ(withinTimeLimit([&] {
                      const auto lines = searchHistory(systemFiles(), history, "", "");
                      return std::to_string(lines ? lines->size() : 0);
                  }),
                  refused(history, reason));
    }
}

// An import file that never ends (/dev/zero) or never opens (a pipe with
// nobody writing) froze the import window.
TEST_F(SpecialFilesTest, ASpecialFileIsNoImportFile) {
    const std::string people = folder.read("club.dat");
    for (const std::string& source : {std::string("/dev/zero"), pipe, nullLink}) {
        SCOPED_TRACE(source);
        const std::string reason = source == pipe ? kPipe : kDevice;
        EXPECT_EQ(
            withinTimeLimit([&] {
                const ImportOutcome outcome = importPeople({source, club, lastNameOnly(), "x"});
                if (outcome.succeeded()) return std::to_string(outcome.appended);
                return refused(outcome.stoppedBy->path(), outcome.stoppedBy->reason());
            }),
            refused(source, reason));
        EXPECT_EQ(folder.read("club.dat"), people);
    }
}

}  // namespace
}  // namespace raffolo

#else  // _WIN32

#include <gtest/gtest.h>

#include "files/fileerror.h"
#include "files/filesystem.h"

namespace raffolo {
namespace {

// The device NUL keeps nothing written to it: it is no file of the program.
TEST(SpecialFilesTest, TheNulDeviceIsNoFile) {
    for (const File::Mode mode : {File::Mode::ReadWrite, File::Mode::Read}) {
        try {
            systemFiles().open("NUL", mode);
            ADD_FAILURE() << "opened NUL";
        } catch (const FileError& error) {
            EXPECT_EQ(error.reason(), "It is a device or a pipe, not an ordinary file");
        }
    }
}

}  // namespace
}  // namespace raffolo

#endif  // _WIN32
