#pragma once
// How a long exchange command tells its caller how far it has got: `start`
// once with the total, then `advance` with the count done so far. Either may
// be left empty.

#include <cstdint>
#include <functional>

namespace raffolo {

struct ExchangeProgress {
    std::function<void(std::int64_t total)> start;
    std::function<void(std::int64_t done)> advance;

    void begin(std::int64_t total) const {
        if (start) start(total);
    }
    void reach(std::int64_t done) const {
        if (advance) advance(done);
    }
};

}  // namespace raffolo
