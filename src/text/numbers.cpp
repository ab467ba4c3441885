#include "text/numbers.h"

#include <charconv>
#include <cmath>
#include <string>

namespace raffolo {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Length of the number at the start of `text` in the form
// digits [ point digits ] [ exponent ], or 0 when it holds no digit.
// `point` is the decimal separator to accept.
std::size_t numberLength(std::string_view text, char point) {
    std::size_t i = 0;
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == point) {
        ++i;
        while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j])) ++j;
            i = j;
        }
    }
    return i;
}

// Converts an unsigned number of numberLength() form; the point is '.'.
double convert(std::string_view number) {
    double value = 0;
    std::string copy(number);
    if (!copy.empty() && copy.front() == '.') copy.insert(copy.begin(), '0');
    auto result = std::from_chars(copy.data(), copy.data() + copy.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Too small to hold is 0; too large is an infinity, beyond every range.
        const auto e = copy.find_first_of("eE");
        return e != std::string::npos && e + 1 < copy.size() && copy[e + 1] == '-' ? 0.0 : HUGE_VAL;
    }
    return value;
}

}  // namespace

double numericValue(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::size_t length = numberLength(text.substr(i), '.');
    if (length == 0) return 0;
    const double value = convert(text.substr(i, length));
    return negative ? -value : value;
}

std::optional<double> parseNumber(std::string_view text, char decimalSeparator) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && (text[first] == ' ' || text[first] == '\t')) ++first;
    while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t')) --last;
    text = text.substr(first, last - first);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    const std::size_t length = numberLength(text, decimalSeparator);
    if (length == 0 || length != text.size()) return std::nullopt;
    std::string normal(text);
    for (char& c : normal)
        if (c == decimalSeparator) c = '.';
    const double value = convert(normal);
    // A number too large for a double is no number to the conversion either.
    if (std::isinf(value)) return std::nullopt;
    return negative ? -value : value;
}

double roundHalfEven(double value) {
    // nearbyint follows the default rounding mode, which is to nearest, ties to even.
    return std::nearbyint(value);
}

std::string plainNumberText(double value) {
    if (value == 0) return "0";
    char buffer[64];
    auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    std::string text(buffer, result.ptr);
    for (char& c : text)
        if (c == 'e') c = 'E';
    // No zero before the point for values between -1 and 1.
    if (text.rfind("0.", 0) == 0) text.erase(0, 1);
    if (text.rfind("-0.", 0) == 0) text.erase(1, 1);
    return text;
}

std::string signedNumberText(double value) {
    if (value >= 0 || value == 0) return " " + plainNumberText(value);
    return plainNumberText(value);
}

std::int64_t wholeNumberOf(std::string_view text) {
    std::int64_t value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return -1;
    return value;
}

}  // namespace raffolo
