#include "text/codepage.h"

#include <cstdint>
#include <cstring>

#include "text/nearestletters.h"

namespace raffolo {

namespace {

// Code points of bytes 0x80 to 0x9F; 0 where Windows-1252 has no character.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

char toByte(char32_t code) {
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<char>(code);
    // The five bytes without a character read as the control of the same
    // number, and go back to that byte, so a text read from a file is
    // written back unchanged.
    if (code < 0xA0 && kHighControls[code - 0x80] == 0) return static_cast<char>(code);
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] == code) return static_cast<char>(0x80 + i);
    return '?';
}

// Whether the code page holds `code` (a "?" of its own included).
bool held(char32_t code) {
    return code == U'?' || toByte(code) != '?';
}

// The character at `at`, `length` bytes of `utf8`; a byte that starts no
// well-formed sequence is one byte of U+FFFD, the replacement character.
char32_t decode(std::string_view utf8, std::size_t at, std::size_t& length) {
    constexpr char32_t kReplacement = 0xFFFD;
    length = 1;
    const auto lead = static_cast<unsigned char>(utf8[at]);
    const int extra = lead < 0x80         ? 0
                      : (lead >> 5) == 6  ? 1
                      : (lead >> 4) == 14 ? 2
                      : (lead >> 3) == 30 ? 3
                                          : -1;
    if (extra < 0 || at + extra >= utf8.size() + (extra == 0 ? 1 : 0)) return kReplacement;
    char32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        const auto next = static_cast<unsigned char>(utf8[at + k]);
        if ((next & 0xC0) != 0x80) return kReplacement;
        code = (code << 6) | (next & 0x3F);
    }
    length = static_cast<std::size_t>(extra) + 1;
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return kReplacement;
    return code;
}

// Writes `code`, below U+10000, as UTF-8 at `out`; returns the end.
char* putUtf8(char* out, char32_t code) {
    if (code < 0x80) {
        *out++ = static_cast<char>(code);
    } else if (code < 0x800) {
        *out++ = static_cast<char>(0xC0 | (code >> 6));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else {
        *out++ = static_cast<char>(0xE0 | (code >> 12));
        *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

}  // namespace

std::string utf8ToCp1252(std::string_view utf8, std::size_t* lost) {
    std::string out;
    out.reserve(utf8.size());
    // Most text is all in the code page: byte for byte until a character is
    // not.
    std::size_t i = 0;
    while (i < utf8.size()) {
        std::size_t length = 0;
        const char32_t code = decode(utf8, i, length);
        if (!held(code)) break;
        out += toByte(code);
        i += length;
    }
    std::size_t changed = 0;
    if (i < utf8.size()) {
        // Composed first, as a letter and its accents may be one character
        // the code page holds; then each run of characters it lacks becomes
        // its nearest letters, and what has none "?".
        std::u32string codes;
        codes.reserve(utf8.size());
        for (std::size_t at = 0; at < utf8.size();) {
            std::size_t length = 0;
            codes += decode(utf8, at, length);
            at += length;
        }
        codes = composed(codes);
        out.clear();
        for (std::size_t k = 0; k < codes.size();) {
            if (held(codes[k])) {
                out += toByte(codes[k++]);
                continue;
            }
            std::size_t end = k;
            while (end < codes.size() && !held(codes[end])) ++end;
            changed += end - k;
            for (const char32_t code : nearestLetters(std::u32string_view(codes).substr(k, end - k)))
                out += held(code) ? toByte(code) : '?';
            k = end;
        }
    }
    if (lost) *lost = changed;
    return out;
}

void Utf8Check::feed(std::string_view bytes) {
    for (const char c : bytes) {
        if (!good_) return;
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80) high_ = true;
        if (pending_ > 0) {
            if (b < low_ || b > high2_) {
                good_ = false;
                return;
            }
            --pending_;
            low_ = 0x80;
            high2_ = 0xBF;
            continue;
        }
        if (b < 0x80) continue;
        // The lead byte decides the length and, for a few leads, a narrower
        // range for the second byte (overlong forms, surrogates, beyond
        // U+10FFFF).
        if (b >= 0xC2 && b <= 0xDF) {
            pending_ = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            pending_ = 2;
            if (b == 0xE0) low_ = 0xA0;
            if (b == 0xED) high2_ = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            pending_ = 3;
            if (b == 0xF0) low_ = 0x90;
            if (b == 0xF4) high2_ = 0x8F;
        } else {
            good_ = false;
        }
    }
}

std::string cp1252ToUtf8(std::string_view bytes) {
    // Written in place into room for the longest result (three bytes a
    // character), runs of ASCII eight bytes at a time: reports of a million
    // lines pass through here.
    std::string out(bytes.size() * 3, '\0');
    char* end = out.data();
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t ascii = at;
        for (std::uint64_t word = 0; ascii + 8 <= bytes.size(); ascii += 8) {
            std::memcpy(&word, bytes.data() + ascii, 8);
            if (word & 0x8080808080808080u) break;
        }
        while (ascii < bytes.size() && static_cast<unsigned char>(bytes[ascii]) < 0x80) ++ascii;
        std::memcpy(end, bytes.data() + at, ascii - at);
        end += ascii - at;
        at = ascii;
        if (at == bytes.size()) break;
        const auto b = static_cast<unsigned char>(bytes[at++]);
        const char32_t code = b < 0xA0 && kHighControls[b - 0x80] != 0 ? kHighControls[b - 0x80] : b;
        end = putUtf8(end, code);
    }
    out.resize(static_cast<std::size_t>(end - out.data()));
    return out;
}

}  // namespace raffolo
