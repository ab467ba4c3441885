#pragma once
// How a long exchange command tells its caller how far it has got: `start`
// once with the total, then `advance` with the count done so far. Either may
// be left empty. `advance` returns false when the caller wants the command
// to stop (the import stops there; the export goes on).

#include <cstdint>
#include <functional>

namespace raffolo {

struct ExchangeProgress {
    std::function<void(std::int64_t total)> start;
    std::function<bool(std::int64_t done)> advance;

    void begin(std::int64_t total) const {
        if (start) start(total);
    }
    // False when the caller asks to stop.
    bool reach(std::int64_t done) const { return !advance || advance(done); }
};

}  // namespace raffolo
