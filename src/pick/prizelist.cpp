/*
 * Checks and measures a prize list. winners() and prizeOf() walk the prizes in drawn order, so the
 * first winners accepted fall to the first prize. prizeListProblem() names the first fault it
 * meets and returns empty when the list can be drawn.
 */
#include "pick/prizelist.h"

#include <algorithm>

namespace raffolo {

namespace {

// The most people a prize draw may ask for: far beyond any database, and
// small enough that no sum of them overflows.
constexpr std::int64_t kMostPeople = std::int64_t{1} << 40;

}  // namespace

std::int64_t PrizeList::winners() const {
    std::int64_t sum = 0;
    // Each count is clamped to [0, kMostPeople], so a negative count adds nothing and no single
    // prize can push the sum past its bound.
    for (const Prize& prize : prizes) sum += std::clamp<std::int64_t>(prize.winners, 0, kMostPeople);
    return sum;
}

std::string prizeListProblem(const PrizeList& list) {
    if (list.prizes.empty()) return "A prize draw needs at least one prize";
    std::int64_t people = 0;
    for (std::size_t i = 0; i < list.prizes.size(); ++i) {
        const Prize& prize = list.prizes[i];
        const std::string name = "Prize " + std::to_string(i + 1);
        if (prize.name.find_first_not_of(' ') == std::string::npos) return name + " has no name";
        if (prize.name.find_first_of("\r\n") != std::string::npos)
            return name + "'s name holds a line break; a prize's name is one line";
        if (prize.winners < 1) return name + ", " + prize.name + ", must have 1 winner or more";
        people += std::min(prize.winners, kMostPeople);
    }
    if (list.reserves < 0) return "The number of reserves must be 0 or more";
    people += std::min(list.reserves, kMostPeople);
    if (people > kMostPeople)
        return "The prize list asks for " + std::to_string(people) +
               " people or more, more than a draw can ask for";
    return {};
}

// Walks the running total of winners. With prizes of 2 and 3 winners, winner 3 is past 2 but
// within 5, so it gets prize 2. Winner 0, a negative winner, or winner 6 gets 0.
std::int64_t prizeOf(const PrizeList& list, std::int64_t winner) {
    std::int64_t last = 0;
    for (std::size_t i = 0; i < list.prizes.size(); ++i) {
        last += list.prizes[i].winners;
        if (winner >= 1 && winner <= last) return static_cast<std::int64_t>(i + 1);
    }
    return 0;
}

bool operator==(const Prize& a, const Prize& b) {
    return a.name == b.name && a.winners == b.winners;
}

bool operator==(const PrizeList& a, const PrizeList& b) {
    return a.prizes == b.prizes && a.reserves == b.reserves;
}

}  // namespace raffolo
