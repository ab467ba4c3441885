#pragma once
// A prize draw written to a folder's log as the prize draw writes it
// (prizedraw.h): its begin entry with the prize list, its end entry with
// winners, reserves and awards, the winners' history records, and each
// absent winner's replacement called from the next in line. For the tests of
// the checkers, honest and then edited as a dishonest operator would.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pick/drawstream.h"
#include "pick/prizedraw.h"
#include "tempfolder.h"

namespace raffolo::testing {

class PrizeDrawLog {
public:
    // Over the database "people2.dat" already in `folder`.
    PrizeDrawLog(std::string folder, PrizeList list, const DrawSeed& seed);

    // Begins and ends the draw: returns its number.
    std::int64_t run();
    // How a replacement ends: its person called, a failure that calls
    // nobody, or a stop of the program after its absent entry, before it
    // wrote anything.
    enum class Ending { Called, Failed, Stopped };
    // Marks `absent` (a record holding prize `prize`, from 1) absent and
    // calls the next in line. Returns the replacement's record.
    std::int64_t markAbsent(std::int64_t prize, std::int64_t absent, Ending ending = Ending::Called);

    // The record numbers the draw accepts, in order, continued to `count`.
    std::vector<std::int64_t> accepted(std::int64_t count) const;
    // Each winner's record, in pick order, and the reserves in rank order.
    const std::vector<std::int64_t>& winners() const { return winners_; }
    const std::vector<std::int64_t>& reserves() const { return reserves_; }
    std::string log() const;
    std::string history() const;
    // Record n's result line as the log writes it.
    std::string line(std::int64_t n) const;

private:
    std::string personLine(std::int64_t n) const;
    std::string appendHistory(std::int64_t record);
    std::string folder_;
    PrizeList list_;
    DrawSeed seed_;
    std::string records_;  // the database's bytes
    std::int64_t total_ = 0;
    std::int64_t draw_ = 0;
    std::vector<std::int64_t> winners_;
    std::vector<std::int64_t> reserves_;
    std::int64_t called_ = 0;  // replacements called
};

// What the edits of a prize draw's log need to know of it: a draw of the
// prizes "Car" (1 winner), "Bike" (2) and "Book" (3) with 2 reserves whose
// fifth winner was replaced by the first reserve, that replacement by the
// second, and the first winner by the stream continued.
struct PrizeDrawFacts {
    std::string log;  // its text
    std::vector<std::int64_t> winners;   // in pick order
    std::vector<std::int64_t> reserves;  // in rank order
    std::vector<std::int64_t> called;    // the replacements, in order
    std::function<std::string(std::int64_t)> line;  // record n's line as logged
};

// A prize draw of 3 prizes (1, 2 and 3 winners) and 2 reserves over 40
// people, with five absences: the two reserves called (the second for the
// first replacement), then one that fails, one stopped before it wrote
// anything, then the stream continued.
struct HonestPrizeDraw {
    HonestPrizeDraw();
    TempFolder folder;
    PrizeDrawLog draw;
    std::vector<std::int64_t> called;  // the replacements, in order
    PrizeDrawFacts facts() const;
};

// The honest draw's log edited as a dishonest operator would, every chain
// made afresh, and what the check says of it.
struct PrizeLogEdit {
    std::string what;
    std::string log;
    std::string says;  // part of the verdict
};
std::vector<PrizeLogEdit> dishonestEdits(const PrizeDrawFacts& draw);

// The same draw run by the program itself (runPick with its prize list,
// then replaceAbsentWinner), sealed in advance when `sealed` (public value
// "3 12 34"), over 40 people in a folder of its own.
struct ProgramPrizeDraw {
    explicit ProgramPrizeDraw(bool sealed = false);
    TempFolder folder;
    PrizeDrawFacts facts;
};

}  // namespace raffolo::testing
