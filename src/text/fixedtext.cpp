#include "text/fixedtext.h"

#include <algorithm>
#include <cstring>

namespace raffolo {

void storeFixedText(char* field, std::size_t width, std::string_view text) {
    const std::size_t copied = std::min(width, text.size());
    if (copied > 0) std::memcpy(field, text.data(), copied);  // an empty view may hold no pointer
    std::memset(field + copied, ' ', width - copied);
}

std::string fixedText(std::string_view text, std::size_t width) {
    std::string field(width, ' ');
    storeFixedText(field.data(), width, text);
    return field;
}

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    // An all-space text trims to the empty text at its end, still pointing
    // into it, so that callers may copy from it.
    if (first == std::string_view::npos) return text.substr(text.size());
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

}  // namespace raffolo
