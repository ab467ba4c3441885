#pragma once
// FixedText and the text helpers every part of the program shares. Text in
// core is a byte string in the file code page (Windows-1252), one byte per
// character.

#include <string>
#include <string_view>

namespace raffolo {

// Stores text into a field of `width` bytes at `field`: its first width
// bytes, a shorter text left-justified and padded with spaces.
void storeFixedText(char* field, std::size_t width, std::string_view text);

// The text of `text` as a field of `width` bytes would hold it.
std::string fixedText(std::string_view text, std::size_t width);

// Leading and trailing spaces removed (spaces only, not other blanks).
std::string_view trimmed(std::string_view text);

}  // namespace raffolo
