/*
 * Provides hashing in one call, plus conversion between bytes and hexadecimal text, built on the
 * Sha256 class of crypto.h.
 */
#include "crypto/crypto.h"

namespace raffolo {

Digest sha256(std::string_view data) {
    Sha256 hash;
    hash.update(data);
    return hash.finish();
}

std::string toHex(const unsigned char* data, std::size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(size * 2, '0');
    for (std::size_t i = 0; i < size; ++i) {
        // High nibble first: byte 0xA7 gives 'a' then '7'.
        text[2 * i] = kDigits[data[i] >> 4];
        text[2 * i + 1] = kDigits[data[i] & 15];
    }
    return text;
}

namespace {
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

bool fromHex(std::string_view text, unsigned char* out, std::size_t size) {
    // Any length other than two digits per byte is refused before anything is written to `out`.
    if (text.size() != size * 2) return false;
    for (std::size_t i = 0; i < size; ++i) {
        const int high = hexDigit(text[2 * i]);
        const int low = hexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0) return false;
        // A bad digit returns false after the earlier bytes of `out` are already filled.
        out[i] = static_cast<unsigned char>(high * 16 + low);
    }
    return true;
}

}  // namespace raffolo
