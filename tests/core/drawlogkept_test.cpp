// The draw log is only ever appended to: damaged text, changed line ends and
// entries cut short stay where they stand, are reported there, and the
// entries after them are read and checked; a run whose closing entry could
// not be written keeps its seed for the next start.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "crypto/crypto.h"
#include "files/fileerror.h"
#include "peoplefixture.h"
#include "pick/drawcheck.h"
#include "pick/drawcompletion.h"
#include "pick/drawjournal.h"
#include "pick/drawlog.h"
#include "pick/randompick.h"
#include "pick/sealeddraw.h"
#include "tempfolder.h"
#include "testing/faultyfilesystem.h"

namespace raffolo {
namespace {

using testing::TempFolder;

constexpr const char* kToday = "12-13-2026";

struct LogFolder {
    TempFolder folder;
    std::vector<std::string> lines;
    PersonRecord current;

    LogFolder() { testing::writePeople(folder.file("people2.dat"), testing::numberedPeople(30, "C")); }
    std::string log() const { return folder.file("draws.log"); }
    std::string text() const { return folder.read("draws.log"); }

    PickOutcome pick(std::int64_t count, std::uint64_t seed, FileSystem& files = systemFiles()) {
        PickRequest request{folder.file("people2.dat"), folder.file("history.dat"), count, kToday,
                            fixedDrawSeed(seed)};
        request.logPath = log();
        request.files = &files;
        request.picksPerBatch = 2;
        return runPick(request, current, [&](const std::string& line) { lines.push_back(line); });
    }
    DrawLogCheck check() const { return checkDrawLog(systemFiles(), log()); }
};

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// Every draw checks out; the log's own problems are exactly `problems`
// (each a part of the sentence that reports it).
void expectDraws(const DrawLogCheck& check, std::size_t draws,
                 const std::vector<std::string>& problems) {
    ASSERT_EQ(check.draws.size(), draws);
    for (const DrawCheck& draw : check.draws) EXPECT_TRUE(draw.passed) << draw.verdict;
    ASSERT_EQ(check.problems.size(), problems.size()) << joined(check.problems);
    for (std::size_t i = 0; i < problems.size(); ++i)
        EXPECT_NE(check.problems[i].find(problems[i]), std::string::npos) << check.problems[i];
}

// What a log holds before a start and a pick stays, byte for byte, at its
// start; the pick is the next draw and checks out, and so does each draw
// before it. `change` damages the log of three picks.
TEST(DrawLogKeptTest, DamagedLogsAreKeptReadOnAndContinued) {
    struct Case {
        const char* what;
        std::function<std::string(std::string)> change;
        std::int64_t nextDraw;
        std::vector<std::string> problems;  // of the check afterwards
        bool keptNote;                      // the pick says it wrote after stray text
    };
    const Case cases[] = {
        {"line ends changed to CR LF",
         [](std::string text) {
             std::string crLf;
             for (const char c : text) crLf += c == '\n' ? std::string("\r\n") : std::string(1, c);
             return crLf;
         },
         4, {"end with a carriage return and a line feed"}, false},
        {"an extra line feed at the end", [](std::string text) { return text + "\n"; }, 4, {},
         false},
        {"the last line feed taken away",
         [](std::string text) { return text.substr(0, text.size() - 1); }, 4, {}, false},
        {"a line of notes before draw 2",
         [&](std::string text) {
             return text.insert(text.find("draw 2 begin"), "notes of the day\n");
         },
         4, {"(it reads \"notes of the day\")"}, false},
        {"an entry cut short at the end",
         [](std::string text) { return text + "draw 4 begin\ntime 2026-"; }, 4,
         {"are not a whole entry (the first reads \"draw 4 begin\")"}, true},
        {"zeros at the end",
         [](std::string text) { return text + std::string(100000, '\0'); }, 4,
         {"(it reads \"\\x00\\x00"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogFolder run;
        for (std::uint64_t seed = 1; seed <= 3; ++seed) run.pick(3, seed);
        const std::string damaged = c.change(run.text());
        run.folder.write("draws.log", damaged);
        // A start, then a pick.
        for (const std::string& note : completeInterruptedDraws(systemFiles(), run.log()))
            ADD_FAILURE() << note;
        const PickOutcome next = run.pick(3, 4);
        EXPECT_EQ(next.draw, c.nextDraw);
        EXPECT_EQ(!next.logKeptText.empty(), c.keptNote) << next.logKeptText;
        const std::string after = run.text();
        EXPECT_EQ(after.compare(0, damaged.size(), damaged), 0) << "the log was cut or rewritten";
        expectDraws(run.check(), 4, c.problems);
    }
}

// Text in the middle is reported at its lines, and every draw after it is
// still listed and checked.
TEST(DrawLogKeptTest, StrayTextIsReportedWhereItStands) {
    LogFolder run;
    for (std::uint64_t seed = 1; seed <= 4; ++seed) run.pick(2, seed);
    std::string text = run.text();
    const std::size_t at = text.find("draw 3 begin");
    const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<long>(at), '\n');
    text.insert(at, "a note\nand another\n");
    run.folder.write("draws.log", text);
    const DrawLogCheck check = run.check();
    expectDraws(check, 4,
                {"Lines " + std::to_string(line) + " to " + std::to_string(line + 1) + " of " +
                 run.log() + " are not a whole entry (the first reads \"a note\")"});
    const DrawLogContents contents = readDrawLog(systemFiles(), run.log());
    ASSERT_EQ(contents.stray.size(), 1u);
    EXPECT_EQ(contents.stray[0].firstLine, line);
}

// One damaged character in the last chain line: the entry is still an
// entry (its draw finished), the check names it, and nothing is cut or
// completed on its account.
TEST(DrawLogKeptTest, ADamagedChainDigitLosesNothing) {
    for (const char digit : {'0', 'G', ' '}) {
        SCOPED_TRACE(std::string("digit ") + digit);
        LogFolder run;
        run.pick(3, 1);
        run.pick(3, 2);
        std::string text = run.text();
        const std::size_t at = text.rfind("chain ") + 6 + 20;
        text[at] = text[at] == digit ? '1' : digit;
        run.folder.write("draws.log", text);

        EXPECT_TRUE(completeInterruptedDraws(systemFiles(), run.log()).empty());
        EXPECT_EQ(run.pick(3, 3).draw, 3);
        const std::string after = run.text();
        EXPECT_EQ(after.compare(0, text.size(), text), 0);
        EXPECT_EQ(after.find("completed"), std::string::npos);

        const DrawLogCheck check = run.check();
        ASSERT_EQ(check.draws.size(), 3u);
        EXPECT_TRUE(check.draws[0].passed);
        EXPECT_EQ(check.draws[1].outcome, "all picked");
        EXPECT_NE(check.draws[1].verdict.find("its end entry at line"), std::string::npos)
            << check.draws[1].verdict;
        EXPECT_TRUE(check.draws[2].passed) << check.draws[2].verdict;
        EXPECT_TRUE(check.problems.empty()) << joined(check.problems);
    }
}

// The disk fills up at the end entry: the picks are made, the seed stays in
// its private file, and the next start writes the end entry from it, saying
// what happened; the draw then checks out.
TEST(DrawLogKeptTest, AFullDiskAtTheEndEntryKeepsTheSeed) {
    int operations = 0;
    {
        LogFolder run;
        testing::FaultyFileSystem faults(systemFiles());
        run.pick(3, 1, faults);
        operations = faults.operationCount();
    }
    int unconfirmed = 0;
    for (const bool persistent : {false, true}) {
        for (int n = 1; n <= operations; ++n) {
            SCOPED_TRACE("operation " + std::to_string(n) + (persistent ? " on" : ""));
            LogFolder run;
            testing::FaultyFileSystem faults(systemFiles());
            faults.failOperation(n, ENOSPC, persistent);
            PickOutcome outcome;
            try {
                outcome = run.pick(3, 1, faults);
            } catch (const FileError&) {
                continue;
            }
            if (!outcome.unconfirmed) continue;
            ++unconfirmed;
            EXPECT_EQ(outcome.unconfirmed->path(), run.log());
            EXPECT_EQ(outcome.picked, 3);
            EXPECT_EQ(outcome.keptSeed,
                      run.folder.file("run-" + seedCommitment(fixedDrawSeed(1)).substr(0, 16) + ".key"));
            ASSERT_TRUE(run.folder.exists(std::filesystem::path(outcome.keptSeed).filename().string()));
#ifndef _WIN32
            // Its owner's only (on Windows an access list says so, which the
            // permission bits do not show).
            EXPECT_EQ(std::filesystem::status(outcome.keptSeed).permissions() &
                          (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
                      std::filesystem::perms::none);
#endif
            EXPECT_NE(run.check().draws[0].verdict.find("never finished"), std::string::npos);
            // A pick before the next start leaves the draw to it.
            const PickOutcome next = run.pick(2, 2);
            for (const std::string& note : next.completedEarlier) ADD_FAILURE() << note;

            const std::vector<std::string> notes = completeInterruptedDraws(systemFiles(), run.log());
            ASSERT_EQ(notes.size(), 1u);
            // With the disk full for good the run could not even note how it
            // ended; the picks say it.
            const std::string said =
                persistent ? "3 of 3 people had been picked and recorded; "
                           : "Draw 1 picked 3 of 3 people, but its closing entry could not be "
                             "written to the draw log then; ";
            EXPECT_NE(notes[0].find(said + "its closing entry has been written now from its "
                                           "seed, kept in " + outcome.keptSeed + "."),
                      std::string::npos)
                << notes[0];
            EXPECT_FALSE(run.folder.exists(std::filesystem::path(outcome.keptSeed).filename().string()));
            const DrawLogCheck check = run.check();
            expectDraws(check, 2, {});
            EXPECT_EQ(check.draws[0].outcome, "all picked");
            // Once only.
            EXPECT_TRUE(completeInterruptedDraws(systemFiles(), run.log()).empty());
        }
    }
    EXPECT_GT(unconfirmed, 0);
}

// The fingerprint shown before each pick follows the log: read again when
// the log has grown or been replaced, from the cache while it stays as it
// was, and the same as the check's after the last draw.
TEST(DrawLogKeptTest, TheFingerprintShownFollowsTheLog) {
    LogFolder event;
    LogFingerprintCache cache;
    EXPECT_EQ(drawLogFingerprint(systemFiles(), event.log(), &cache), std::nullopt);
    const auto checked = [&] { return event.check().draws.back().lastFingerprint; };
    event.pick(3, 1);
    const std::optional<std::string> first = drawLogFingerprint(systemFiles(), event.log(), &cache);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, checked());
    EXPECT_EQ(drawLogFingerprint(systemFiles(), event.log(), &cache), first);
    event.pick(2, 2);
    const std::optional<std::string> second = drawLogFingerprint(systemFiles(), event.log(), &cache);
    EXPECT_NE(second, first);
    EXPECT_EQ(*second, checked());
    // Another log put in its place, of the same length, its last chain
    // changed: read anew.
    std::string text = event.text();
    const std::size_t digit = text.rfind("chain ") + 6;
    text[digit] = text[digit] == '0' ? '1' : '0';
    event.folder.write("draws.new", text);
    std::filesystem::rename(event.folder.file("draws.new"), event.log());
    const std::optional<std::string> replaced =
        drawLogFingerprint(systemFiles(), event.log(), &cache);
    EXPECT_NE(replaced, second);
    EXPECT_EQ(replaced, drawLogFingerprint(systemFiles(), event.log()));
}

}  // namespace
}  // namespace raffolo
