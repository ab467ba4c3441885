/*
 * Builds a 64-bit seed from the seconds since midnight, two 32-bit reads of std::random_device and
 * the steady clock's tick count, folded together by std::seed_seq into two words. When
 * random_device throws, entropy stays 0 and the clock values alone vary the result.
 */
#include "pick/pickseed.h"

#include <chrono>
#include <random>

#include "text/datetext.h"

namespace raffolo {

std::uint64_t pickSeed() {
    std::uint64_t entropy = 0;
    try {
        std::random_device device;
        entropy = (std::uint64_t(device()) << 32) ^ device();
    } catch (const std::exception&) {
        // No entropy source: the clock alone still varies from run to run.
    }
    const auto ticks =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::seed_seq mix{static_cast<std::uint32_t>(secondsSinceMidnight()),
                      static_cast<std::uint32_t>(entropy),
                      static_cast<std::uint32_t>(entropy >> 32), static_cast<std::uint32_t>(ticks),
                      static_cast<std::uint32_t>(ticks >> 32)};
    std::uint32_t words[2];
    mix.generate(words, words + 2);
    return (std::uint64_t(words[0]) << 32) | words[1];
}

}  // namespace raffolo
