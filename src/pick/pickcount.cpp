/*
 * Classifies an answer by its numeric value. Zero asks for nothing, and a negative, fractional or
 * NaN value (which fails value > 0) is invalid. A whole positive value becomes the count, capped
 * at the largest int64.
 */
#include "pick/pickcount.h"

#include <cmath>
#include <limits>

#include "text/numbers.h"

namespace raffolo {

PickCount pickCount(std::string_view answer) {
    const double value = numericValue(answer);
    if (value == 0) return {PickCount::Kind::Nothing, 0};
    if (!(value > 0) || std::floor(value) != value) return {PickCount::Kind::Invalid, 0};
    // 2^63 and above: more than any file can hold.
    constexpr double kBeyond = 9223372036854775808.0;
    const std::int64_t count = value >= kBeyond ? std::numeric_limits<std::int64_t>::max()
                                                : static_cast<std::int64_t>(value);
    return {PickCount::Kind::Count, count};
}

}  // namespace raffolo
