#pragma once
// Tick sets for the exchange tests, named by field code.

#include <initializer_list>

#include "exchange/exchangefields.h"

namespace raffolo::testing {

// The ticks of the fields with these codes (1 to 11).
inline ExchangeTicks ticksOf(std::initializer_list<int> fieldCodes) {
    ExchangeTicks ticks{};
    for (int code : fieldCodes) ticks[static_cast<std::size_t>(code - 1)] = true;
    return ticks;
}

}  // namespace raffolo::testing
