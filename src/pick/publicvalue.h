#pragma once
// The public value of a draw sealed in advance (sealeddraw.h): how it is
// read from what was typed, and the rules the organiser may state for it
// when sealing (its numbers' range, all of them different), which a run
// and a check hold it to.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace raffolo {

// The most numbers a public value may have, and the most digits of one.
inline constexpr std::int64_t kMostPublicNumbers = 100;
inline constexpr std::size_t kMostPublicDigits = 18;

// The public value as the stream's key takes it: its numbers in ascending
// order, each in decimal without leading zeros followed by ".", then "/"
// ("3.12.34./" for "34, 12, 03"), so that neither their order nor the way
// they were typed can change the draw. `typed` may hold digits and the
// separators space, tab, comma, semicolon, period, slash and dash; it must
// hold `numbers` numbers. The problem, in words, when it does not.
struct PublicValue {
    std::string canonical;
    std::string problem;  // empty when canonical holds
};
PublicValue publicValue(std::string_view typed, std::int64_t numbers);

// The numbers of a public value in its form, in ascending order.
std::vector<std::int64_t> publicNumbersOf(std::string_view canonical);

// What the organiser stated, when sealing, beyond how many numbers: none of
// it when nothing was.
struct PublicLimits {
    std::optional<std::int64_t> lowest;   // the lowest number allowed
    std::optional<std::int64_t> highest;  // the highest
    bool allDifferent = false;            // no number twice
    bool operator==(const PublicLimits&) const = default;
};

// The sealed entry's lines for the limits, as key and value, in order; a
// limit not stated has none, so a seal without limits reads as one written
// before there were any.
inline constexpr std::string_view kPublicLowestKey = "public-lowest";
inline constexpr std::string_view kPublicHighestKey = "public-highest";
inline constexpr std::string_view kPublicAllDifferentKey = "public-all-different";
std::vector<std::pair<std::string, std::string>> publicLimitLines(const PublicLimits& limits);
// The limits from a sealed entry's lines (`value` gives a key's value, empty
// when the entry has none); none when one is there but damaged.
std::optional<PublicLimits> readPublicLimits(
    const std::function<std::string(std::string_view key)>& value);

// Why limits cannot be stated for a value of `numbers` numbers (the lowest
// above the highest, fewer numbers in the range than must all differ);
// empty when they can.
std::string publicLimitsProblem(std::int64_t numbers, const PublicLimits& limits);

// The rule a public value in its form breaks, named, with the number that
// breaks it ("33 is there twice, but the numbers must all be different");
// empty when it keeps them all.
std::string brokenPublicLimit(std::string_view canonical, const PublicLimits& limits);

// The rules in plain words: "6 numbers, each from 1 to 49, all different".
std::string publicRulesText(std::int64_t numbers, const PublicLimits& limits);

// The lowest and highest number as typed for a range ("1-49", "1 to 49",
// "1, 49"); none when it is not two whole numbers of at most
// kMostPublicDigits digits.
std::optional<std::pair<std::int64_t, std::int64_t>> readNumberRange(std::string_view typed);

}  // namespace raffolo
