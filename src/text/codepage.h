#pragma once
// Conversion between UTF-8 and the file code page, Windows-1252. A character
// the code page lacks becomes "?". Every byte survives the way there and
// back: the five bytes Windows-1252 leaves undefined read as the controls
// U+0081, U+008D, U+008F, U+0090 and U+009D.

#include <string>
#include <string_view>

namespace raffolo {

std::string utf8ToCp1252(std::string_view utf8);
std::string cp1252ToUtf8(std::string_view bytes);

}  // namespace raffolo
