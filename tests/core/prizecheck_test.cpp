// The check of prize draws: winners, reserves and awards re-derived from the
// draw, and every replacement of an absent winner the next in line.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "drawfixture.h"
#include "peoplefixture.h"
#include "pick/drawcheck.h"
#include "prizelogfixture.h"
#include "tempfolder.h"

namespace raffolo {
namespace {

using testing::PrizeDrawLog;
using testing::rechained;
using testing::TempFolder;

std::string textOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// `text` with its first `from` after `after` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to,
                     const std::string& after = "") {
    const std::size_t at = text.find(from, text.find(after));
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

PrizeList threePrizes() { return {{{"Car", 1}, {"Bike", 2}, {"Book", 3}}, 2}; }

// A prize draw of 3 prizes (1, 2 and 3 winners) and 2 reserves over 40
// people, with four absences: the two reserves called, then one that fails,
// then the stream continued; the second absent is the first replacement.
struct HonestPrizeDraw {
    TempFolder folder;
    std::unique_ptr<PrizeDrawLog> draw;
    std::vector<std::int64_t> called;

    HonestPrizeDraw() {
        testing::writePeople(folder.file("people2.dat"), testing::numberedPeople(40, "Q"));
        draw = std::make_unique<PrizeDrawLog>(folder.path().string(), threePrizes(), 5);
        draw->run();
        const std::vector<std::int64_t> w = draw->winners();
        called.push_back(draw->markAbsent(3, w[4]));
        called.push_back(draw->markAbsent(3, called[0]));
        draw->markAbsent(1, w[0], true);
        called.push_back(draw->markAbsent(1, w[0]));
    }
    DrawCheck check() const { return checkDrawLog(systemFiles(), draw->log()).draws.at(0); }
};

TEST(PrizeCheckTest, AnHonestPrizeDrawChecksOut) {
    HonestPrizeDraw honest;
    const PrizeDrawLog& draw = *honest.draw;
    ASSERT_EQ(draw.winners().size(), 6u);
    ASSERT_EQ(draw.reserves().size(), 2u);
    EXPECT_EQ(honest.called[0], draw.reserves()[0]);
    EXPECT_EQ(honest.called[1], draw.reserves()[1]);
    EXPECT_EQ(honest.called[2], draw.accepted(9).back());
    const DrawLogCheck log = checkDrawLog(systemFiles(), draw.log());
    EXPECT_TRUE(log.problems.empty()) << log.problems.front();
    const DrawCheck check = honest.check();
    EXPECT_TRUE(check.passed) << check.verdict;
    EXPECT_EQ(check.verdict,
              "Draw 1 checks out: the 8 people drawn follow from its sealed seed and the database "
              "as it was. Its 3 prizes went to its 6 winners in list order, its 2 reserves are in "
              "rank order, and each of its 3 replacements was the next in line (2 reserves, 1 "
              "from the stream continued).");

    // Without absences, and with no reserves at all.
    TempFolder plain;
    testing::writePeople(plain.file("people2.dat"), testing::numberedPeople(40, "Q"));
    PrizeDrawLog noReserves(plain.path().string(), {{{"Car", 1}, {"Bike", 2}}, 0}, 6);
    noReserves.run();
    const DrawCheck none = checkDrawLog(systemFiles(), noReserves.log()).draws.at(0);
    EXPECT_TRUE(none.passed) << none.verdict;
    EXPECT_NE(none.verdict.find("Its 2 prizes went to its 3 winners in list order, it has no "
                                "reserves, and no winner was replaced."),
              std::string::npos)
        << none.verdict;
}

// A log edited as a dishonest operator would, every chain made afresh: the
// check fails and names what was changed.
TEST(PrizeCheckTest, AnEditedPrizeDrawFailsAndSaysWhy) {
    HonestPrizeDraw honest;
    const PrizeDrawLog& draw = *honest.draw;
    const std::string log = textOf(draw.log());
    const std::vector<std::int64_t> w = draw.winners();
    const std::vector<std::int64_t> r = draw.reserves();
    const auto rec = [](std::int64_t n) { return std::to_string(n); };
    const std::string firstReserve = "reserve " + rec(r[0]) + " " + draw.line(r[0]) + "\n";
    struct Case {
        const char* what;
        std::string edited;
        std::string says;
    };
    const Case cases[] = {
        {"the second reserve called in place of the first",
         replaced(replaced(log, "replacement " + rec(r[0]) + " " + draw.line(r[0]),
                           "replacement " + rec(r[1]) + " " + draw.line(r[1])),
                  "from reserve 1", "from reserve 2"),
         "the replacement for \"" + draw.line(w[4]) + "\" at line "},
        {"an award moved to another prize",
         replaced(log, "award 2 " + rec(w[1]) + "\n", "award 3 " + rec(w[1]) + "\n"),
         "its award line for record " + rec(w[1]) + " (\"" + draw.line(w[1]) +
             "\") gives it prize 3, but as its 2nd winner it takes prize 2 (\"Bike\")."},
        {"a reserve made a winner",
         replaced(replaced(log, firstReserve, ""), "award 1",
                  "pick " + rec(r[0]) + " " + draw.line(r[0]) + "\naward 1", "draw 1 end")
             .replace(log.find("picked 6"), 8, "picked 7"),
         "record " + rec(r[0]) + " (\"" + draw.line(r[0]) + "\"), its 7th pick, is a reserve."},
        {"a replacement said to come from the stream",
         replaced(log, "from reserve 1", "from stream 9"),
         "says the replacement comes from stream 9; the next in line comes from reserve 1."},
        {"an absent winner of another prize",
         replaced(log, "prize 3\nabsent", "prize 2\nabsent"),
         "absent, but they do not hold prize 2 (\"Bike\") now."},
        {"a winner marked absent twice",
         replaced(log, "absent " + rec(honest.called[0]) + " " + draw.line(honest.called[0]),
                  "absent " + rec(w[4]) + " " + draw.line(w[4]), "draw 1 replaced"),
         "absent, but they were marked absent before."},
        {"a prize list that does not add up to what was asked",
         replaced(log, "prize 3 Book", "prize 4 Book"),
         "asks for 8 people, but its prizes have 7 winners and 2 reserves."},
    };
    for (const Case& c : cases) {
        writeText(draw.log(), rechained(c.edited));
        const DrawCheck check = honest.check();
        EXPECT_FALSE(check.passed) << c.what;
        EXPECT_NE(check.verdict.find(c.says), std::string::npos)
            << c.what << "\n" << check.verdict;
    }
}

}  // namespace
}  // namespace raffolo
