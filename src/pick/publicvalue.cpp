/*
 * Turns a typed public value into one canonical string and applies the organiser's stated limits
 * to it. publicValue() tokenises with numbersIn(), checks the count and digit length, then sorts.
 * publicNumbersOf() reads that form back to numbers for brokenPublicLimit(). publicLimitLines()
 * and readPublicLimits() move the limits to and from a sealed entry's key/value lines.
 * readNumberRange() reuses the tokeniser for a typed range.
 */
#include "pick/publicvalue.h"

#include <algorithm>

#include "text/numbers.h"

namespace raffolo {

namespace {

// Period and slash count as separators, so a canonical string such as "3.12.34./" typed back in
// yields the same numbers.
constexpr std::string_view kSeparators = " \t,;./-";

// The whole numbers of `typed` and the separators between them; none when
// it holds anything else.
std::optional<std::vector<std::string>> numbersIn(std::string_view typed,
                                                  std::string_view separators) {
    std::vector<std::string> found;
    std::string current;
    // Skips empty tokens, so runs of separators like ", " add no number. Leading zeros are
    // stripped and an all-zero token becomes "0": "03" becomes "3" and "000" becomes "0".
    const auto close = [&] {
        if (current.empty()) return;
        const std::size_t first = current.find_first_not_of('0');
        found.push_back(first == std::string::npos ? "0" : current.substr(first));
        current.clear();
    };
    for (const char c : typed) {
        if (c >= '0' && c <= '9')
            current += c;
        else if (separators.find(c) != std::string_view::npos)
            close();
        else
            return std::nullopt;
    }
    close();
    return found;
}

std::string plural(std::int64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

PublicValue publicValue(std::string_view typed, std::int64_t numbers) {
    PublicValue result;
    std::optional<std::vector<std::string>> found = numbersIn(typed, kSeparators);
    if (!found) {
        result.problem = "Type only the numbers, separated by spaces or commas.";
        return result;
    }
    // The count is checked before the digit lengths, so a wrong count is the problem reported even
    // when a number is also too long.
    if (static_cast<std::int64_t>(found->size()) != numbers) {
        result.problem = "The public value must have " + plural(numbers, "number", "numbers") +
                         "; " + std::to_string(found->size()) + " were typed.";
        return result;
    }
    // The length is measured after leading zeros are stripped, so "0000000000000000000005" passes.
    // At most 18 digits always fits in an int64.
    for (const std::string& number : *found)
        if (number.size() > kMostPublicDigits) {
            result.problem = "A number of the public value may have at most " +
                             std::to_string(kMostPublicDigits) + " digits.";
            return result;
        }
    // Ordering by length first and then by text is numeric order, because no token has leading
    // zeros. For "34, 12, 03" the tokens "34","12","3" sort to "3","12","34", giving "3.12.34./".
    std::sort(found->begin(), found->end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    for (const std::string& number : *found) result.canonical += number + ".";
    result.canonical += "/";
    return result;
}

// Takes the text before each '.'. The closing "/" has no dot after it, so the loop ends there.
std::vector<std::int64_t> publicNumbersOf(std::string_view canonical) {
    std::vector<std::int64_t> numbers;
    std::size_t at = 0;
    while (at < canonical.size()) {
        const std::size_t dot = canonical.find('.', at);
        if (dot == std::string_view::npos) break;
        numbers.push_back(wholeNumberOf(canonical.substr(at, dot - at)));
        at = dot + 1;
    }
    return numbers;
}

std::vector<std::pair<std::string, std::string>> publicLimitLines(const PublicLimits& limits) {
    std::vector<std::pair<std::string, std::string>> lines;
    if (limits.lowest) lines.emplace_back(kPublicLowestKey, std::to_string(*limits.lowest));
    if (limits.highest) lines.emplace_back(kPublicHighestKey, std::to_string(*limits.highest));
    if (limits.allDifferent) lines.emplace_back(kPublicAllDifferentKey, "yes");
    return lines;
}

std::optional<PublicLimits> readPublicLimits(
    const std::function<std::string(std::string_view key)>& value) {
    PublicLimits limits;
    // Each key is paired with a pointer to its optional field, so one loop fills lowest and
    // highest. An empty value leaves that limit unset.
    for (auto [key, limit] : {std::pair{kPublicLowestKey, &limits.lowest},
                              std::pair{kPublicHighestKey, &limits.highest}}) {
        const std::string text = value(key);
        if (text.empty()) continue;
        const std::int64_t number = wholeNumberOf(text);
        if (number < 0 || text.size() > kMostPublicDigits) return std::nullopt;
        *limit = number;
    }
    const std::string different = value(kPublicAllDifferentKey);
    // Only "yes" or nothing is accepted. Any other text marks the entry as damaged.
    if (!different.empty() && different != "yes") return std::nullopt;
    limits.allDifferent = different == "yes";
    return limits;
}

std::string publicLimitsProblem(std::int64_t numbers, const PublicLimits& limits) {
    if (limits.lowest && limits.highest && *limits.lowest > *limits.highest)
        return "The lowest number allowed, " + std::to_string(*limits.lowest) +
               ", is above the highest, " + std::to_string(*limits.highest);
    // The range holds highest minus lowest plus one numbers. For 1 to 5 with 6 numbers, 5 < 6, so
    // they cannot all differ.
    if (limits.allDifferent && limits.lowest && limits.highest &&
        *limits.highest - *limits.lowest + 1 < numbers)
        return "From " + std::to_string(*limits.lowest) + " to " + std::to_string(*limits.highest) +
               " there are fewer than " + std::to_string(numbers) + " different numbers";
    return {};
}

std::string brokenPublicLimit(std::string_view canonical, const PublicLimits& limits) {
    const std::vector<std::int64_t> numbers = publicNumbersOf(canonical);
    for (const std::int64_t n : numbers) {
        if (limits.lowest && n < *limits.lowest)
            return std::to_string(n) + " is below the lowest number allowed, " +
                   std::to_string(*limits.lowest);
        if (limits.highest && n > *limits.highest)
            return std::to_string(n) + " is above the highest number allowed, " +
                   std::to_string(*limits.highest);
    }
    // The canonical form is ascending, so any repeat sits next to its twin. Bounds are checked
    // first, so an out-of-range number is reported ahead of a duplicate.
    if (limits.allDifferent)
        for (std::size_t i = 1; i < numbers.size(); ++i)
            if (numbers[i] == numbers[i - 1])
                return std::to_string(numbers[i]) +
                       " is there more than once, but the numbers must all be different";
    return {};
}

std::string publicRulesText(std::int64_t numbers, const PublicLimits& limits) {
    std::string text = plural(numbers, "number", "numbers");
    // With a single number the text reads "1 number, from 1 to 49", without "each" and without
    // "all different".
    const char* each = numbers == 1 ? "" : "each ";
    if (limits.lowest && limits.highest)
        text += std::string(", ") + each + "from " + std::to_string(*limits.lowest) + " to " +
                std::to_string(*limits.highest);
    else if (limits.lowest)
        text += std::string(", ") + each + std::to_string(*limits.lowest) + " or more";
    else if (limits.highest)
        text += std::string(", ") + each + std::to_string(*limits.highest) + " or less";
    if (limits.allDifferent && numbers > 1) text += ", all different";
    return text;
}

std::optional<std::pair<std::int64_t, std::int64_t>> readNumberRange(std::string_view typed) {
    std::string text(typed);
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // "1 to 49" reads as "1 - 49".
    for (std::size_t at = text.find("to"); at != std::string::npos; at = text.find("to", at))
        text.replace(at, 2, " - ");
    // Unlike a public value, period and slash are not separators here, so "1.49" is rejected. The
    // two numbers are returned in the order typed, without being ordered.
    const std::optional<std::vector<std::string>> found = numbersIn(text, " \t,;-");
    if (!found || found->size() != 2) return std::nullopt;
    for (const std::string& number : *found)
        if (number.size() > kMostPublicDigits) return std::nullopt;
    return std::pair{wholeNumberOf((*found)[0]), wholeNumberOf((*found)[1])};
}

}  // namespace raffolo
