/*
 * Turns a 32-byte seed into the numbers of a draw. The seed keys an HMAC whose outputs over a
 * rising 64-bit counter are laid end to end as a byte stream. next64 reads that stream eight bytes
 * at a time, and uniform maps those readings to 1..n by rejection. seedCommitment gives the hex
 * SHA-256 of the seed's bytes.
 */
#include "pick/drawstream.h"

namespace raffolo {

DrawSeed newDrawSeed() {
    DrawSeed seed;
    systemRandomBytes(seed.data(), seed.size());
    return seed;
}

DrawSeed fixedDrawSeed(std::uint64_t number) {
    DrawSeed seed{};
    for (int b = 0; b < 8; ++b)
        seed[static_cast<std::size_t>(24 + b)] = static_cast<unsigned char>(number >> (56 - 8 * b));
    return seed;
}

std::string seedCommitment(const DrawSeed& seed) {
    return toHex(sha256(std::string_view(reinterpret_cast<const char*>(seed.data()), seed.size())));
}

DrawStream::DrawStream(const DrawSeed& seed) : mac_(seed.data(), seed.size()) {}

std::uint64_t DrawStream::next64() {
    std::uint64_t x = 0;
    for (int i = 0; i < 8; ++i) {
        // used_ starts at the block size, so the first call computes block 0 before it reads any
        // byte.
        if (used_ == block_.size()) {
            unsigned char counter[8];
            for (int b = 0; b < 8; ++b)
                counter[b] = static_cast<unsigned char>(counter_ >> (56 - 8 * b));
            block_ = mac_.mac(counter, sizeof counter);
            ++counter_;
            used_ = 0;
        }
        x = (x << 8) | block_[used_++];
    }
    return x;
}

// For n = 3, 2^64 mod 3 is 1, so only x = 2^64 - 1 is thrown away. For n = 1 or any power of two
// the excess is 0 and nothing is thrown away.
std::int64_t DrawStream::uniform(std::int64_t n) {
    const auto range = static_cast<std::uint64_t>(n);
    // 2^64 mod n, in 64-bit arithmetic: (2^64 - n) mod n.
    const std::uint64_t excess = (0 - range) % range;
    for (;;) {
        const std::uint64_t x = next64();
        // Keep x below 2^64 - excess, a multiple of n, so every remainder
        // is equally likely.
        if (excess == 0 || x < 0 - excess) return static_cast<std::int64_t>(x % range) + 1;
    }
}

}  // namespace raffolo
