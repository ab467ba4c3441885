#include "text/codepage.h"

#include <gtest/gtest.h>

namespace raffolo {
namespace {

TEST(CodePageTest, EveryByteSurvivesTheRoundTrip) {
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        EXPECT_EQ(utf8ToCp1252(cp1252ToUtf8(byte)), byte) << "byte " << b;
    }
}

TEST(CodePageTest, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    const struct {
        const char* utf8;
        const char* bytes;
    } cases[] = {
        {"Z\xC3\xBCrich", "Z\xFCrich"},  // u with diaeresis
        {"\xE2\x82\xAC", "\x80"},        // euro sign
        {"\xC5\x81\xC3\xB3", "?\xF3"},   // L with stroke is outside it, o acute inside
        {"\xC2\x80", "?"},               // a control the code page puts the euro on
        {"\xF0\x9F\x98\x80", "?"},       // beyond the basic plane
        {"\xFF", "?"},                   // not UTF-8
    };
    for (const auto& c : cases) EXPECT_EQ(utf8ToCp1252(c.utf8), c.bytes) << c.utf8;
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
