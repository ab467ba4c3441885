/*
 * Checks the text-to-number and number-to-text helpers. numericValue reads whatever number leads
 * the text and gives 0 when none does; roundHalfEven breaks ties toward the even neighbour. The
 * signed form pads positives with a space, unlike the plain form. parseNumber accepts only text
 * that is wholly one number in the given decimal separator.
 */
#include "text/numbers.h"

#include <gtest/gtest.h>

namespace raffolo {
namespace {

TEST(NumbersTest, NumericValueReadsTheLeadingNumber) {
    const struct {
        const char* text;
        double value;
    } cases[] = {{"3.5", 3.5}, {"7x", 7},    {"", 0},       {"abc", 0},      {" 2", 2},
                 {"  -3", -3}, {"+4", 4},    {"1e3", 1000}, {"2.5e-1", .25}, {".5", .5},
                 {"1e", 1},    {"12 3", 12}, {"-", 0},      {"007", 7},      {"3x4", 3}};
    // Reading stops at the first character that cannot continue the number: "1e" gives 1, "12 3"
    // gives 12 and "3x4" gives 3.
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(numericValue(c.text), c.value) << c.text;
}

TEST(NumbersTest, RoundingGoesHalfToEven) {
    EXPECT_EQ(roundHalfEven(3.5), 4);
    EXPECT_EQ(roundHalfEven(2.5), 2);
    EXPECT_EQ(roundHalfEven(-2.5), -2);
    EXPECT_EQ(roundHalfEven(2.4), 2);
    // 0.5 lies halfway between 0 and 1 and goes to the even 0, as 2.5 goes to 2.
    EXPECT_EQ(roundHalfEven(0.5), 0);
}

TEST(NumbersTest, SignedNumberText) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{0, " 0"},     {12, " 12"},     {-3, "-3"}, {0.5, " .5"},
                 {-0.5, "-.5"}, {2.5, " 2.5"},   {-2, "-2"}, {2147483647, " 2147483647"},
                 {7, " 7"},     {1e20, " 1E+20"}};
    for (const auto& c : cases) EXPECT_EQ(signedNumberText(c.value), c.text) << c.value;
    EXPECT_EQ(plainNumberText(2), "2");
    EXPECT_EQ(plainNumberText(-3), "-3");
}

TEST(NumbersTest, ParseNumberFollowsTheLocaleSeparator) {
    EXPECT_EQ(parseNumber("2.5", '.'), 2.5);
    EXPECT_EQ(parseNumber("2,5", ','), 2.5);
    EXPECT_EQ(parseNumber(" 007 ", '.'), 7);
    EXPECT_EQ(parseNumber("-2", '.'), -2);
    EXPECT_EQ(parseNumber("0.0", '.'), 0);
    EXPECT_EQ(parseNumber("1e2", '.'), 100);
    // An underflow reads as 0, while an overflow such as 1e400 is rejected.
    EXPECT_EQ(parseNumber("1e-400", '.'), 0);  // too small to hold is 0
    // Surrounding spaces are allowed, as " 007 " shows, but "3x" and "1 2" fail because the whole
    // text must be a number. "2,5" fails when the separator is '.'.
    for (const char* bad : {"", "  ", "abc", "3x", "2,5", "1 2", "-", ".", "1e400", "-1e400"})
        EXPECT_FALSE(parseNumber(bad, '.').has_value()) << bad;
}

}  // namespace
}  // namespace raffolo
