#pragma once
// Conversion between UTF-8 and the file code page, Windows-1252. A character
// the code page lacks becomes "?".

#include <string>
#include <string_view>

namespace raffolo {

std::string utf8ToCp1252(std::string_view utf8);
std::string cp1252ToUtf8(std::string_view bytes);

}  // namespace raffolo
