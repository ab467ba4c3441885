// The check of prize draws: winners, reserves and awards re-derived from the
// draw, and every replacement of an absent winner the next in line.

#include <gtest/gtest.h>

#include <fstream>

#include "drawfixture.h"
#include "peoplefixture.h"
#include "pick/drawcheck.h"
#include "pick/prizedraw.h"
#include "pick/randompick.h"
#include "prizelogfixture.h"
#include "tempfolder.h"

namespace raffolo {
namespace {

using testing::HonestPrizeDraw;
using testing::PrizeDrawLog;
using testing::TempFolder;

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Each dishonest edit of the log at `path` fails the check, saying why.
void expectEditsFail(const testing::PrizeDrawFacts& facts, const std::string& path) {
    for (const testing::PrizeLogEdit& edit : testing::dishonestEdits(facts)) {
        writeText(path, edit.log);
        const DrawCheck check = checkDrawLog(systemFiles(), path).draws.at(0);
        EXPECT_FALSE(check.passed) << edit.what;
        EXPECT_NE(check.verdict.find(edit.says), std::string::npos)
            << edit.what << "\n" << check.verdict;
    }
    writeText(path, facts.log);
}

TEST(PrizeCheckTest, AnHonestPrizeDrawChecksOut) {
    HonestPrizeDraw honest;
    const PrizeDrawLog& draw = honest.draw;
    ASSERT_EQ(draw.winners().size(), 6u);
    ASSERT_EQ(draw.reserves().size(), 2u);
    EXPECT_EQ(honest.called[0], draw.reserves()[0]);
    EXPECT_EQ(honest.called[1], draw.reserves()[1]);
    EXPECT_EQ(honest.called[2], draw.accepted(9).back());
    const DrawLogCheck log = checkDrawLog(systemFiles(), draw.log());
    EXPECT_TRUE(log.problems.empty()) << log.problems.front();
    ASSERT_EQ(log.draws.size(), 1u);
    EXPECT_TRUE(log.draws[0].passed) << log.draws[0].verdict;
    EXPECT_EQ(log.draws[0].verdict,
              "Draw 1 checks out: the 8 people drawn follow from its sealed seed and the database "
              "as it was. Its 3 prizes went to its 6 winners in list order, its 2 reserves are in "
              "rank order, and each of its 3 replacements was the next in line (2 reserves, 1 "
              "from the stream continued).");

    // Without absences, and with no reserves at all.
    TempFolder plain;
    testing::writePeople(plain.file("people2.dat"), testing::numberedPeople(40, "Q"));
    PrizeDrawLog noReserves(plain.path().string(), {{{"Car", 1}, {"Bike", 2}}, 0},
                            fixedDrawSeed(6));
    noReserves.run();
    const DrawCheck none = checkDrawLog(systemFiles(), noReserves.log()).draws.at(0);
    EXPECT_TRUE(none.passed) << none.verdict;
    EXPECT_NE(none.verdict.find("Its 2 prizes went to its 3 winners in list order, it has no "
                                "reserves, and no winner was replaced."),
              std::string::npos)
        << none.verdict;
}

// The algorithm document's prize draw over its vectors, run by the program:
// the reserves called in rank order, then the draw continued for one more.
TEST(PrizeCheckTest, TheDocumentsVector) {
    TempFolder folder;
    testing::writePeople(folder.file("people2.dat"), testing::vectorPeople());
    const PrizeList list{{{"Car", 1}, {"Bike", 1}}, 2};
    PickRequest request{folder.file("people2.dat"), folder.file("history.dat"), 4, "12-13-2026",
                        testing::vectorSeed()};
    request.logPath = folder.file("draws.log");
    request.prizes = list;
    PersonRecord current;
    const PickOutcome outcome = runPick(request, current, [](const std::string&) {});
    const std::string log = folder.read("draws.log");
    for (const char* line : {"\npick 6 ", "\npick 1 ", "\nreserve 10 ", "\nreserve 9 ",
                             "\naward 1 6\n", "\naward 2 1\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    const auto absent = [&](std::int64_t prize, std::int64_t record) {
        const AbsenceRequest absence{request.logPath, request.databasePath, request.historyPath,
                                     outcome.draw, prize, record, "not in the room",
                                     "12-13-2026"};
        const PrizeAbsence replaced = replaceAbsentWinner(absence);
        return std::make_pair(replaced.replacement.record, replaced.fromReserve);
    };
    EXPECT_EQ(absent(1, 6), std::make_pair(std::int64_t{10}, std::int64_t{1}));
    EXPECT_EQ(absent(1, 10), std::make_pair(std::int64_t{9}, std::int64_t{2}));
    EXPECT_EQ(absent(2, 1), std::make_pair(std::int64_t{4}, std::int64_t{0}));
    EXPECT_NE(folder.read("draws.log").find("\nfrom stream 5\n"), std::string::npos);
    const DrawCheck check = checkDrawLog(systemFiles(), request.logPath).draws.at(0);
    EXPECT_TRUE(check.passed) << check.verdict;
}

// A log edited as a dishonest operator would: the check fails and names
// what was changed.
TEST(PrizeCheckTest, AnEditedPrizeDrawFailsAndSaysWhy) {
    HonestPrizeDraw honest;
    expectEditsFail(honest.facts(), honest.draw.log());
}

// The same draw run by the program, sealed in advance or not: it checks
// out, its replacements re-derived, and the same edits of its log fail.
TEST(PrizeCheckTest, TheProgramsPrizeDrawsCheckOut) {
    for (const bool sealed : {false, true}) {
        testing::ProgramPrizeDraw run(sealed);
        ASSERT_EQ(run.facts.called.size(), 3u);
        EXPECT_EQ(run.facts.called[0], run.facts.reserves.at(0));
        EXPECT_EQ(run.facts.called[1], run.facts.reserves.at(1));
        const std::string log = run.folder.file("draws.log");
        const DrawLogCheck check = checkDrawLog(systemFiles(), log);
        EXPECT_TRUE(check.problems.empty()) << check.problems.front();
        ASSERT_EQ(check.draws.size(), 1u);
        EXPECT_TRUE(check.draws[0].passed) << check.draws[0].verdict;
        EXPECT_NE(check.draws[0].verdict.find(
                      "Its 3 prizes went to its 6 winners in list order, its 2 reserves are in "
                      "rank order, and each of its 3 replacements was the next in line (2 "
                      "reserves, 1 from the stream continued)."),
                  std::string::npos)
            << check.draws[0].verdict;
        expectEditsFail(run.facts, log);
    }
}

}  // namespace
}  // namespace raffolo
