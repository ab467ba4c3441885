#pragma once
// The nearest letters the file code page holds, for the characters it lacks:
// Małgorzata gives Malgorzata, Nguyễn Nguyen, Иван Ivan, 王 Wang. The
// transliteration is ICU's ("Any-Latin; Latin-ASCII"); a build without ICU
// leaves the characters as they are, and the code page's conversion makes
// them "?" (codepage.h).

#include <string>
#include <string_view>

namespace raffolo {

// Whether this build finds nearer letters than "?".
bool transliterates();

// `text` in its composed form (NFC), so that a letter followed by its accents
// counts as the one character the code page may hold.
std::u32string composed(std::u32string_view text);

// The Latin letters, digits and punctuation (ASCII) nearest to `run`, a run of
// characters the code page lacks; an accent on its own is dropped, and a
// script without capitals (Chinese, Japanese, Korean, Arabic...) gives each
// word a capital first letter, as a name is written. What has no
// transliteration (an emoji, say) stays as it is.
std::u32string nearestLetters(std::u32string_view run);

}  // namespace raffolo
