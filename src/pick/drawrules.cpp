#include "pick/drawrules.h"

#include <algorithm>
#include <limits>

#include "text/fixedtext.h"

namespace raffolo {

namespace {

constexpr std::int64_t kMinMissesBeforeSurvey = 1024;

static_assert(kTimesPickedField.offset == kLastPickedField.offset + kLastPickedField.width);

}  // namespace

StampBytes stampedBytes(const StampBytes& stamp, std::string_view pickDate) {
    StampBytes result = stamp;
    const std::size_t dateWidth = kLastPickedField.width;
    storeFixedText(result.data(), dateWidth, pickDate);
    const std::int32_t times = decodeInt32(stamp.data() + dateWidth);
    if (times < std::numeric_limits<std::int32_t>::max())
        encodeInt32(result.data() + dateWidth, times + 1);
    return result;
}

void stampPerson(PersonRecord& person, std::string_view pickDate) {
    StampBytes stamp{};
    std::copy_n(person.data() + kStampOffset, kStampSize, stamp.data());
    stamp = stampedBytes(stamp, pickDate);
    std::copy_n(stamp.data(), kStampSize, person.data() + kStampOffset);
}

std::int64_t missesBeforeSurvey(std::int64_t total) {
    // A pass reads the whole file; drawing on costs one read per draw. Spend
    // about as much on draws as the pass would cost before making it.
    return std::max(kMinMissesBeforeSurvey, total / 8);
}

}  // namespace raffolo
