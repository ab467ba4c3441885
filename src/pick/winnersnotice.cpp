/*
 * Builds the winners' notice of a draw as plain text lines. prizePlaces turns the draw's winner
 * lists and absence entries into places, and each place follows its chain of replacements to the
 * person who holds it now. winnersNotice writes the title and date, then calls addPrizes,
 * addAbsences, the reserves line and addHowToCheck in that order. Each section after the first
 * three lines ends with a blank line except the last. noticeName prints every person, in full or
 * masked.
 */
#include "pick/winnersnotice.h"

#include "text/fixedtext.h"

namespace raffolo {

namespace {

std::string winnersCount(std::int64_t n) {
    // 1 gives "1 winner"; 0 or 3 give "0 winners" or "3 winners".
    return n == 1 ? "1 winner" : std::to_string(n) + " winners";
}

// The absence that took `person` out of place `place`, when there is one.
const PrizeAbsence* absenceOf(const std::vector<PrizeAbsence>& absences, std::int64_t prize,
                              std::int64_t record) {
    // Absences whose replacement failed are skipped, so a chain only continues through
    // replacements that were recorded. The first match in log order is returned.
    for (const PrizeAbsence& absence : absences)
        if (!absence.failed && absence.prize == prize && absence.absent.record == record)
            return &absence;
    return nullptr;
}

std::string calledFrom(const PrizeAbsence& absence) {
    // A positive fromReserve names the reserve called. Otherwise the replacement came from
    // continuing the draw.
    return absence.fromReserve > 0 ? "reserve " + std::to_string(absence.fromReserve)
                                   : "the next person the draw accepted, the reserves used up";
}

}  // namespace

std::vector<std::vector<PrizePlace>> prizePlaces(const PrizeDraw& draw) {
    // There is one entry for each listed prize, even when the draw holds fewer winner lists. The
    // break below leaves the rest empty, and addPrizes prints "Nobody has been drawn for it" for
    // them.
    std::vector<std::vector<PrizePlace>> places(draw.list.prizes.size());
    for (std::size_t p = 0; p < places.size(); ++p) {
        const std::int64_t prize = static_cast<std::int64_t>(p) + 1;
        const auto winners = static_cast<std::size_t>(draw.list.prizes[p].winners);
        if (p >= draw.winners.size()) break;
        // The people drawn for the prize are its first winners; anyone after
        // them came in as a replacement.
        for (std::size_t w = 0; w < draw.winners[p].size() && w < winners; ++w) {
            PrizePlace place{draw.winners[p][w], {}};
            // A replacement may be absent in turn: follow the chain.
            while (const PrizeAbsence* absence =
                       absenceOf(draw.absences, prize, place.holder().record)) {
                if (place.absences.size() > draw.absences.size()) break;  // a loop in a damaged log
                place.absences.push_back(*absence);
            }
            places[p].push_back(std::move(place));
        }
    }
    return places;
}

std::string noticeName(const DrawnPerson& person, bool masked) {
    // Unmasked, the person is their trimmed result line.
    if (!masked) return std::string(trimmed(person.line));
    const std::string_view first = trimmed(person.firstName);
    const std::string_view last = trimmed(person.lastName);
    const std::string_view city = trimmed(person.city);
    // With both names blank, a record number stands in, for example "record 42".
    if (first.empty() && last.empty()) return "record " + std::to_string(person.record);
    std::string name(first);
    // Example: first "Ann", last "Lee", city "Oslo" gives "Ann L., Oslo". With no first name it
    // gives "L., Oslo".
    if (!last.empty()) name += (name.empty() ? "" : " ") + std::string(1, last.front()) + ".";
    if (!city.empty()) name += ", " + std::string(city);
    return name;
}

namespace {

// Each prize in list order with the people who hold it now.
void addPrizes(std::vector<std::string>& lines, const PrizeDraw& draw, bool masked) {
    const std::vector<std::vector<PrizePlace>> places = prizePlaces(draw);
    lines.push_back("The prizes, in the order drawn, and their winners:");
    for (std::size_t p = 0; p < draw.list.prizes.size(); ++p) {
        const Prize& prize = draw.list.prizes[p];
        lines.push_back(std::to_string(p + 1) + ". " + prize.name + " (" +
                        winnersCount(prize.winners) + ")");
        for (const PrizePlace& place : places[p]) {
            lines.push_back("    " + noticeName(place.holder(), masked));
            // Only the person first drawn is named here. Replacements in between appear in the
            // absences section.
            if (!place.absences.empty())
                lines.push_back("        drawn first: " + noticeName(place.drawn, masked) +
                                ", absent");
        }
        if (places[p].empty()) lines.push_back("    Nobody has been drawn for it.");
    }
    lines.emplace_back();
}

// Each absence in the order marked, with its reason and who replaced it.
void addAbsences(std::vector<std::string>& lines, const PrizeDraw& draw, bool masked) {
    if (draw.absences.empty()) return;
    lines.push_back("Absent winners, each replaced in the open by the next in line:");
    for (const PrizeAbsence& absence : draw.absences) {
        // Prize numbers count from 1. A prize number of 0 wraps p to the largest size_t and fails
        // the bounds test, so the number itself is printed.
        const std::size_t p = static_cast<std::size_t>(absence.prize) - 1;
        const std::string prize =
            p < draw.list.prizes.size() ? draw.list.prizes[p].name : std::to_string(absence.prize);
        lines.push_back("    " + noticeName(absence.absent, masked) + " (" + prize +
                        "), marked absent on " + absence.time + " (UTC): " + absence.reason);
        if (absence.failed)
            lines.push_back("        The replacement could not be recorded; nobody was called "
                            "for it.");
        else
            lines.push_back("        Replaced by " + noticeName(absence.replacement, masked) + ", " +
                            calledFrom(absence) + ".");
    }
    lines.emplace_back();
}

// The fingerprints, and how anyone checks the draw.
void addHowToCheck(std::vector<std::string>& lines, const PrizeDraw& draw,
                   const WinnersNoticeOptions& options) {
    lines.push_back("Fingerprints:");
    // The seal line appears only when the draw carries a seal fingerprint.
    if (!draw.sealFingerprint.empty())
        lines.push_back("    Of its seal, published before the draw: " + draw.sealFingerprint);
    lines.push_back("    Of the draw log after it: " + draw.fingerprint);
    lines.emplace_back();
    lines.push_back("How to check this draw: take the draw log, the history and the database");
    lines.push_back("(a copy from before the draw will do) into one folder and run");
    lines.push_back("    raffolo --check-draws FOLDER");
    lines.push_back("It re-derives every prize, reserve and replacement from the log and says");
    lines.push_back("whether draw " + std::to_string(draw.draw) +
                    " checks out; the fingerprints above must be those");
    lines.push_back("it prints.");
    // The log path line appears only when a path was given.
    if (!options.logPath.empty()) lines.push_back("Draw log: " + options.logPath);
}

}  // namespace

std::vector<std::string> winnersNotice(const PrizeDraw& draw, const WinnersNoticeOptions& options) {
    std::vector<std::string> lines;
    const std::string number = std::to_string(draw.draw);
    lines.push_back("Raffolo winners' notice: " +
                    (options.event.empty() ? "draw " + number : options.event));
    lines.push_back("Date: " + options.date + "; drawn on " + draw.time + " (UTC) as draw " +
                    number + " of the draw log.");
    lines.emplace_back();
    addPrizes(lines, draw, options.masked);
    addAbsences(lines, draw, options.masked);
    // The reserves line appears only when there are reserves, with singular or plural wording.
    if (draw.list.reserves > 0) {
        lines.push_back(std::to_string(draw.list.reserves) +
                        (draw.list.reserves == 1 ? " reserve was" : " reserves were") +
                        " drawn in rank order, to replace absent winners.");
        lines.emplace_back();
    }
    addHowToCheck(lines, draw, options);
    return lines;
}

}  // namespace raffolo
