#pragma once
// The winners' notice of a prize draw, in plain words, as lines without line
// ends: the event, the date, each prize with its winners (an absent winner
// with the reason and who replaced them), the fingerprints and how anyone
// can check the draw. Masked for public posting, a person is their first
// name, the initial of their last name and their city.

#include <cstdint>
#include <string>
#include <vector>

#include "pick/prizedraw.h"

namespace raffolo {

// One place of a prize: the person drawn for it and, when they were marked
// absent, each replacement in turn. Replacements that failed are left out:
// they called nobody.
struct PrizePlace {
    DrawnPerson drawn;
    std::vector<PrizeAbsence> absences;  // in the order marked
    // Who holds the place now: the last replacement, or the person drawn.
    const DrawnPerson& holder() const { return absences.empty() ? drawn : absences.back().replacement; }
};

// The places of each prize of `draw`, in list order.
std::vector<std::vector<PrizePlace>> prizePlaces(const PrizeDraw& draw);

// `person` as a notice names them: their result line, or masked their first
// name, the initial of their last name and their city (their record number
// when the database no longer holds their names). File code page.
std::string noticeName(const DrawnPerson& person, bool masked);

struct WinnersNoticeOptions {
    std::string event;    // the event's title, file code page; may be empty
    std::string date;     // the notice's date, as the reports print it
    std::string logPath;  // the draw log, full path
    bool masked = false;
};

std::vector<std::string> winnersNotice(const PrizeDraw& draw, const WinnersNoticeOptions& options);

}  // namespace raffolo
