/*
 * Tests how a winners' notice is built from a finished prize draw. prizePlaces groups each prize's
 * winners into places whose holder follows any chain of absences. noticeName prints a person in
 * full or masked, and winnersNotice turns the whole draw into text lines that are checked one by
 * one. Every test uses one fixture draw with three absences: two filled from the reserves and one
 * from the stream.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "pick/winnersnotice.h"

namespace raffolo {
namespace {

// The full form is shaped like a result line: C and the record, the names, then the city in quotes
// with a trailing comma and IL. Record 9 with no city gives C9 Grace Hopper, ",", IL.
DrawnPerson person(std::int64_t record, const std::string& first, const std::string& last,
                   const std::string& city) {
    return {record, "C" + std::to_string(record) + " " + first + " " + last + ", \"" + city + ",\" IL",
            first, last, city};
}

// Three prizes of 1, 2 and 3 winners and 2 reserves; the second winner of
// the second prize was absent, then the reserve who replaced them too, and a
// winner of the third prize: the third replacement came from the stream.
PrizeDraw drawWithAbsences() {
    PrizeDraw draw;
    draw.draw = 4;
    draw.time = "2026-12-14 03:30:00";
    draw.pickDate = "12-14-2026";
    draw.list = {{{"Bicycle", 1}, {"Dinner for two", 2}, {"Book token", 3}}, 2};
    draw.finished = true;
    draw.winners = {{person(7, "Ada", "Lovelace", "London")},
                    {person(3, "Alan", "Turing", "Wilmslow"), person(9, "Grace", "Hopper", "")},
                    {person(1, "Edsger", "Dijkstra", "Nuenen"), person(2, "Barbara", "Liskov", "Boston"),
                     person(5, "", "", "")}};
    draw.reserves = {person(11, "Ken", "Thompson", "Berkeley"), person(12, "Dennis", "Ritchie", "Murray Hill")};
    // The last number matches the reserve's rank, with 0 for a replacement taken from the stream.
    // The notice's lines "reserve 1" and "the reserves used up" bear this out.
    draw.absences = {
        {2, draw.winners[1][1], "not in the room", "2026-12-14 03:40:00", draw.reserves[0], 1},
        {2, draw.reserves[0], "left before the prize", "2026-12-14 03:41:00", draw.reserves[1], 2},
        {3, draw.winners[2][0], "a member of staff", "2026-12-14 03:42:00",
         person(20, "Niklaus", "Wirth", "Zurich"), 0},
    };
    draw.sealFingerprint = "1a2b 3c4d 5e6f 7a8b";
    draw.fingerprint = "cd56 63ff dd0c d111";
    return draw;
}

bool holds(const std::vector<std::string>& lines, const std::string& text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

TEST(WinnersNoticeTest, ReplacementsFollowTheirChainBesideTheAbsent) {
    const auto places = prizePlaces(drawWithAbsences());
    ASSERT_EQ(places.size(), 3u);
    ASSERT_EQ(places[1].size(), 2u);
    EXPECT_EQ(places[1][1].drawn.record, 9);
    // Place two of the second prize keeps record 9 as drawn, while its holder follows both
    // absences: 9 to reserve 11, then to reserve 12.
    ASSERT_EQ(places[1][1].absences.size(), 2u);
    EXPECT_EQ(places[1][1].holder().record, 12);
    EXPECT_EQ(places[2][0].holder().record, 20);
    // The place next to an absence keeps its own winner, record 2, untouched.
    EXPECT_EQ(places[2][1].holder().record, 2);
}

// A failed replacement called nobody: the absent winner still holds the
// place, and a replacement listed among the winners is not a place of its own.
TEST(WinnersNoticeTest, FailedReplacementsAndListedReplacementsAddNoPlace) {
    PrizeDraw draw = drawWithAbsences();
    // Once the stream replacement is marked failed, record 1 should hold the first place of the
    // third prize again, with no absence attached.
    draw.absences[2].failed = true;
    // Reserve 11 is already a replacement in the second prize, so listing it among that prize's
    // winners must still leave two places.
    draw.winners[1].push_back(draw.reserves[0]);
    const auto places = prizePlaces(draw);
    EXPECT_EQ(places[1].size(), 2u);
    EXPECT_EQ(places[2][0].holder().record, 1);
    EXPECT_TRUE(places[2][0].absences.empty());
    const auto lines = winnersNotice(draw, {"Club night", "12-14-2026", "/club/draws.log", false});
    EXPECT_TRUE(holds(lines, "        The replacement could not be recorded; nobody was called for it."));
}

TEST(WinnersNoticeTest, NamesInFullOrMasked) {
    const struct {
        DrawnPerson person;
        bool masked;
        std::string expected;
    } cases[] = {
        {person(3, "Alan", "Turing", "Wilmslow"), false, "C3 Alan Turing, \"Wilmslow,\" IL"},
        {person(3, "Alan  ", "Turing   ", "Wilmslow  "), true, "Alan T., Wilmslow"},
        {person(9, "Grace", "Hopper", ""), true, "Grace H."},
        {person(9, "", "Hopper", "Arlington"), true, "H., Arlington"},
        {person(5, "", "", ""), true, "record 5"},
    };
    // Masking trims trailing spaces and keeps the first name plus the last name's initial. It adds
    // the city only when there is one, and falls back to the record number when both names are
    // empty.
    for (const auto& c : cases) EXPECT_EQ(noticeName(c.person, c.masked), c.expected) << c.expected;
}

TEST(WinnersNoticeTest, NoticeNamesPrizesAbsencesFingerprintsAndTheCheck) {
    const PrizeDraw draw = drawWithAbsences();
    // The options give a title, the pick date, the log path and false for an unmasked notice. The
    // masked run below leaves the path empty.
    const auto full = winnersNotice(draw, {"Club night", "12-14-2026", "/club/draws.log", false});
    EXPECT_EQ(full.front(), "Raffolo winners' notice: Club night");
    // holds checks only that each line appears somewhere in the notice, not where it appears or in
    // what order.
    for (const char* line : {
             "1. Bicycle (1 winner)",
             "    C7 Ada Lovelace, \"London,\" IL",
             "2. Dinner for two (2 winners)",
             "    C12 Dennis Ritchie, \"Murray Hill,\" IL",
             "        drawn first: C9 Grace Hopper, \",\" IL, absent",
             "3. Book token (3 winners)",
             "    C9 Grace Hopper, \",\" IL (Dinner for two), marked absent on 2026-12-14 03:40:00 (UTC): not in the room",
             "        Replaced by C11 Ken Thompson, \"Berkeley,\" IL, reserve 1.",
             "        Replaced by C20 Niklaus Wirth, \"Zurich,\" IL, the next person the draw accepted, the reserves used up.",
             "    Of its seal, published before the draw: 1a2b 3c4d 5e6f 7a8b",
             "    Of the draw log after it: cd56 63ff dd0c d111",
             "    raffolo --check-draws FOLDER",
             "Draw log: /club/draws.log",
         })
        EXPECT_TRUE(holds(full, line)) << line;

    const auto masked = winnersNotice(draw, {"Club night", "12-14-2026", "", true});
    for (const char* line : {"    Ada L., London", "    Dennis R., Murray Hill", "    record 5",
                             "    Grace H. (Dinner for two), marked absent on 2026-12-14 03:40:00 "
                             "(UTC): not in the room",
                             "        Replaced by Niklaus W., Zurich, the next person the draw "
                             "accepted, the reserves used up."})
        EXPECT_TRUE(holds(masked, line)) << line;
    // Nothing of a masked notice gives a full name or an address.
    for (const std::string& line : masked) {
        // Every full name in the fixture carries a quoted city, so any quote mark in the masked
        // notice would mean an unmasked name slipped through.
        EXPECT_EQ(line.find("Lovelace"), std::string::npos) << line;
        EXPECT_EQ(line.find("\""), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace raffolo
