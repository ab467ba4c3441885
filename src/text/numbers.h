#pragma once
// The program's number rules: the numeric value of a text, rounding, and the
// signed number text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace raffolo {

// The number the text begins with: leading spaces skipped, then an optional
// sign, digits, a decimal point and an exponent; the first other character
// ends it. A text that begins with no number is 0.
double numericValue(std::string_view text);

// The system's ordinary text-to-number conversion: spaces around, an optional
// sign, digits with `decimalSeparator`, an optional exponent; nothing else.
// Empty when the text is no number or too large for a double.
std::optional<double> parseNumber(std::string_view text, char decimalSeparator);

// The whole number `text` is, in decimal digits with nothing around them
// (as the program writes its logs); -1 when it is none.
std::int64_t wholeNumberOf(std::string_view text);

// Rounded to the nearest whole number, halves to the even one.
double roundHalfEven(double value);

// A space before a value of 0 or more, a minus before a negative one; a
// fraction with a point and no zero before it (" .5", "-.25", " 2.5").
std::string signedNumberText(double value);

// Decimal text without the sign space ("12", "-3").
std::string plainNumberText(double value);

}  // namespace raffolo
