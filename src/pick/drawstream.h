#pragma once
// The random stream every draw takes its numbers from, and the way a whole
// number from 1 to n comes out of it. Both are written down exactly in
// docs/draw-algorithm.md, so that another program given the seed repeats a
// draw number for number on any system.
//
// The stream: block i (i = 0, 1, 2, ...) is HMAC-SHA-256 keyed with the
// 32-byte seed over i as 8 bytes, most significant first; the stream is
// block 0, block 1, ... one after the other. A number from 1 to n takes the
// stream's next 8 bytes as an unsigned 64-bit number x, most significant
// first; x at or above 2^64 - (2^64 mod n) is thrown away and the next 8
// bytes taken instead; otherwise the number is 1 + (x mod n).

#include <array>
#include <cstdint>
#include <string>

#include "crypto/crypto.h"

namespace raffolo {

inline constexpr std::size_t kSeedSize = 32;
using DrawSeed = std::array<unsigned char, kSeedSize>;

// The names the draw log gives the ways of drawing: keyed by a fresh seed,
// and, for a draw sealed in advance (sealeddraw.h), by the seed and a public
// value.
inline constexpr const char* kDrawAlgorithmName = "raffolo-draw-1 (HMAC-SHA-256 counter stream)";
inline constexpr const char* kSealedAlgorithmName =
    "raffolo-sealed-1 (HMAC-SHA-256 counter stream keyed by the seed and a public value)";

// A fresh seed from the system's cryptographic generator.
DrawSeed newDrawSeed();
// A seed that repeats a draw at will, for tests and measurements: 24 zero
// bytes, then `number` as 8 bytes, most significant first.
DrawSeed fixedDrawSeed(std::uint64_t number);
// The seed's commitment, as the draw log writes it: SHA-256 of its 32
// bytes, in hex.
std::string seedCommitment(const DrawSeed& seed);

class DrawStream {
public:
    explicit DrawStream(const DrawSeed& seed);

    // The stream's next 8 bytes, most significant first.
    std::uint64_t next64();
    // A whole number from 1 to n (n >= 1), each equally likely.
    std::int64_t uniform(std::int64_t n);

private:
    HmacSha256 mac_;
    std::uint64_t counter_ = 0;
    Digest block_{};
    std::size_t used_ = block_.size();
};

}  // namespace raffolo
