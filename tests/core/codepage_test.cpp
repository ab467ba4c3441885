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

}  // namespace
}  // namespace raffolo
