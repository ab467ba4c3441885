#pragma once
// A fresh seed for one pick run: the time of day mixed with the operating
// system's entropy, so two runs in the same second differ and nobody can
// foresee a draw from the clock.

#include <cstdint>

namespace raffolo {

std::uint64_t pickSeed();

}  // namespace raffolo
