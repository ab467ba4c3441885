#include "text/codepage.h"

#include <gtest/gtest.h>

#include "text/nearestletters.h"

namespace raffolo {
namespace {

TEST(CodePageTest, EveryByteSurvivesTheRoundTrip) {
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        EXPECT_EQ(utf8ToCp1252(cp1252ToUtf8(byte)), byte) << "byte " << b;
    }
}

// A long text converts as its bytes do one by one, wherever a byte above
// 127 falls among runs of ASCII (which are taken eight bytes at a time).
TEST(CodePageTest, LongTextConvertsAsItsBytesDoOneByOne) {
    for (std::size_t lead = 0; lead <= 17; ++lead) {
        std::string text(lead, 'a');
        std::string expected = text;
        for (int b = 255; b >= 0; --b) {
            const std::string byte(1, static_cast<char>(b));
            text += byte + std::string(static_cast<std::size_t>(b % 11), ' ');
            expected += cp1252ToUtf8(byte) + std::string(static_cast<std::size_t>(b % 11), ' ');
        }
        EXPECT_EQ(cp1252ToUtf8(text), expected) << lead;
        EXPECT_EQ(utf8ToCp1252(expected), text) << lead;
    }
}

TEST(CodePageTest, CharactersWithoutANearerOneBecomeQuestionMarks) {
    const struct {
        const char* utf8;
        const char* bytes;
    } cases[] = {
        {"Z\xC3\xBCrich", "Z\xFCrich"},  // u with diaeresis
        {"\xE2\x82\xAC", "\x80"},        // euro sign
        {"\xC2\x80", "?"},               // a control the code page puts the euro on
        {"\xF0\x9F\x98\x80", "?"},       // an emoji, beyond the basic plane
        {"\xFF", "?"},                   // not UTF-8
        {"\xED\xA0\x80", "?"},           // a surrogate, which UTF-8 may not hold
    };
    for (const auto& c : cases) EXPECT_EQ(utf8ToCp1252(c.utf8), c.bytes) << c.utf8;
}

// Letters the code page lacks become the nearest it holds; those it holds
// stay, also in a name with both. Without a transliteration library they
// become "?". The count is of the characters the code page lacks, either way.
TEST(CodePageTest, LettersTheCodePageLacksBecomeTheNearestItHolds) {
    const struct {
        const char* utf8;
        const char* nearest;
        const char* withoutLibrary;
        std::size_t changed;
    } cases[] = {
        {"Ma\xC5\x82gorzata", "Malgorzata", "Ma?gorzata", 1},                      // Polish
        {"\xC5\xA0\xC5\xA5" "astn\xC3\xBD", "\x8A" "tastn\xFD", "\x8A?astn\xFD", 1},   // Czech
        {"Nguy\xE1\xBB\x85n", "Nguyen", "Nguy?n", 1},                             // Vietnamese
        {"Nguye\xCC\x82\xCC\x83n", "Nguyen", "Nguye??n", 1},                      // its letter in parts
        {"Jose\xCC\x81", "Jos\xE9", "Jose?", 0},                                     // e and its accent: é
        {"\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD", "Ivan", "????", 4},                      // Cyrillic
        {"\xE7\x8E\x8B", "Wang", "?", 1},                                          // Chinese
        {"\xE7\x8E\x8B \xE5\xB0\x8F\xE6\x98\x8E", "Wang Xiao Ming", "? ??", 3},
        {"Stra\xC3\x9F" "e \xC3\xA9t\xC3\xA9", "Stra\xDF" "e \xE9t\xE9", "Stra\xDF" "e \xE9t\xE9", 0},
        {"Ma\xC5\x82y?", "Maly?", "Ma?y?", 1},                                     // a "?" of its own
        {"\xD0\x98\xD0\xB2\xFF", "Iv?", "???", 3},                                  // a malformed byte
        {"x\xCC\x81", "x", "x?", 1},                                                // an accent no x has
    };
    for (const auto& c : cases) {
        std::size_t changed = 99;
        EXPECT_EQ(utf8ToCp1252(c.utf8, &changed), transliterates() ? c.nearest : c.withoutLibrary)
            << c.utf8;
        if (transliterates()) {
            EXPECT_EQ(changed, c.changed) << c.utf8;
        }
    }
}

TEST(CodePageTest, CountsTheCharactersLostButNotAQuestionMarkTyped) {
    const struct {
        const char* utf8;
        std::size_t lost;
    } cases[] = {
        {"Z\xC3\xBCrich?", 0},                 // a question mark of its own
        {"\xC5\x81\xC3\xB3" "d\xC5\xBA", 2},      // L with stroke, z acute
        {"\xF0\x9F\x98\x80", 1},               // one character beyond the basic plane
        {"a\xFF", 1},                          // a malformed byte
    };
    for (const auto& c : cases) {
        std::size_t lost = 99;
        utf8ToCp1252(c.utf8, &lost);
        EXPECT_EQ(lost, c.lost) << c.utf8;
    }
}

// Well-formed UTF-8 whole and in every split into two pieces; the rest is
// not, whichever way it is split.
TEST(CodePageTest, Utf8CheckFollowsSequencesAcrossPieces) {
    const struct {
        std::string bytes;
        bool wellFormed;
        bool high;
    } cases[] = {
        {"plain ASCII", true, false},
        {"\xC3\x87" "elik \xC5\x81\xC3\xB3" "d\xC5\xBA", true, true},
        {"\xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF", true, true},
        {"\xC7" "elik", false, true},             // Windows-1252
        {"M\xFCller, J\xFCrgen", false, true},
        {"\xC0\xAF", false, true},             // overlong
        {"\xE0\x80\xAF", false, true},         // overlong
        {"\xED\xA0\x80", false, true},         // a surrogate
        {"\xF4\x90\x80\x80", false, true},     // past U+10FFFF
        {"\xC3", false, true},                 // cut short at the end
        {"\x80", false, true},                 // a stray continuation byte
    };
    for (const auto& c : cases) {
        for (std::size_t split = 0; split <= c.bytes.size(); ++split) {
            Utf8Check check;
            check.feed(std::string_view(c.bytes).substr(0, split));
            check.feed(std::string_view(c.bytes).substr(split));
            EXPECT_EQ(check.wellFormed(), c.wellFormed) << c.bytes << " split " << split;
            EXPECT_EQ(check.anyHighByte(), c.high) << c.bytes;
        }
    }
}

}  // namespace
}  // namespace raffolo
