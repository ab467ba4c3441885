#pragma once
// A prize draw's list (prizedraw.h): the prizes, each a name and a number of
// winners, in the order drawn, and a number of ranked reserves.

#include <cstdint>
#include <string>
#include <vector>

namespace raffolo {

struct Prize {
    std::string name;  // file code page; one line
    std::int64_t winners = 0;  // 1 or more
};

struct PrizeList {
    std::vector<Prize> prizes;  // in the order drawn
    std::int64_t reserves = 0;  // 0 or more

    bool empty() const { return prizes.empty(); }
    std::int64_t winners() const;
    // Winners and reserves: what the draw asks for.
    std::int64_t people() const { return winners() + reserves; }
};

// Why `list` cannot be drawn (no prize, a prize without a name or without
// winners, a name holding a line break, more people than a draw can ask
// for), a sentence; empty when it can.
std::string prizeListProblem(const PrizeList& list);

// The prize, from 1, that the `winner`th person accepted (from 1) takes;
// 0 when `winner` is beyond the list's winners.
std::int64_t prizeOf(const PrizeList& list, std::int64_t winner);

bool operator==(const Prize& a, const Prize& b);
bool operator==(const PrizeList& a, const PrizeList& b);

}  // namespace raffolo
