#pragma once
// How a long command tells its caller how far it has got and hears whether
// to go on: `start` once with the total, then `advance` with the count done
// so far, which returns false to ask the command to stop where it is. Either
// may be left empty.

#include <cstdint>
#include <functional>

namespace raffolo {

struct Progress {
    std::function<void(std::int64_t total)> start = nullptr;
    std::function<bool(std::int64_t done)> advance = nullptr;

    void begin(std::int64_t total) const {
        if (start) start(total);
    }
    // Reports `done`; false when the caller asks the command to stop.
    bool reach(std::int64_t done) const { return !advance || advance(done); }
};

}  // namespace raffolo
