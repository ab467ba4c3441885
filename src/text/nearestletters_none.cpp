#include "text/nearestletters.h"

namespace raffolo {

// No transliteration library in this build: characters stay as they are.

bool transliterates() {
    return false;
}

std::u32string composed(std::u32string_view text) {
    return std::u32string(text);
}

std::u32string nearestLetters(std::u32string_view run) {
    return std::u32string(run);
}

}  // namespace raffolo
