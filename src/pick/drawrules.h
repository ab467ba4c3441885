#pragma once
// The rules every draw over a people database follows, each in one place:
// the stamp a pick leaves on a person, and when a draw stops drawing over
// the whole file to survey who can still be accepted.

#include <array>
#include <cstdint>
#include <string_view>

#include "records/personrecord.h"
#include "records/recordformat.h"

namespace raffolo {

// The bytes a pick changes in a person's record: LastPicked, then
// TimesPicked.
inline constexpr std::size_t kStampOffset = kLastPickedField.offset;
inline constexpr std::size_t kStampSize =
    kTimesPickedField.offset + kTimesPickedField.width - kStampOffset;
using StampBytes = std::array<char, kStampSize>;

// `stamp` as a pick on `pickDate` leaves it: picked that day, once more (a
// count already at the largest value stays there).
StampBytes stampedBytes(const StampBytes& stamp, std::string_view pickDate);
// `person` as a pick on `pickDate` writes it back: the same rule.
void stampPerson(PersonRecord& person, std::string_view pickDate);

// The number of consecutive rejected draws after which a draw counts the
// eligible people exactly (one pass over the database) instead of drawing on.
std::int64_t missesBeforeSurvey(std::int64_t total);

}  // namespace raffolo
