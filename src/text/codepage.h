#pragma once
// Conversion between UTF-8 and the file code page, Windows-1252. A character
// the code page lacks becomes the nearest letters it holds (Łukasz gives
// Lukasz, Иван Ivan: nearestletters.h), or "?" where there are none. Every
// byte survives the way there and back: the five bytes Windows-1252 leaves
// undefined read as the controls U+0081, U+008D, U+008F, U+0090 and U+009D.

#include <cstddef>
#include <string>
#include <string_view>

namespace raffolo {

// `lost`, when given, receives how many characters the code page could not
// hold, and so were stored otherwise (a malformed byte counts as one); a "?"
// in the text itself is not counted.
std::string utf8ToCp1252(std::string_view utf8, std::size_t* lost = nullptr);
std::string cp1252ToUtf8(std::string_view bytes);

// Follows a text given in pieces (a sequence may be split between them) and
// tells whether it is well-formed UTF-8: no stray or missing continuation
// byte, no overlong form, no surrogate, nothing past U+10FFFF.
class Utf8Check {
public:
    void feed(std::string_view bytes);
    // Well-formed so far and not inside a sequence.
    bool wellFormed() const { return good_ && pending_ == 0; }
    // A byte has broken the rules; nothing after it can mend that.
    bool failed() const { return !good_; }
    // Some byte above 127 has been seen.
    bool anyHighByte() const { return high_; }

private:
    bool good_ = true;
    bool high_ = false;
    int pending_ = 0;             // continuation bytes still expected
    unsigned char low_ = 0x80;    // the range of the next continuation byte
    unsigned char high2_ = 0xBF;
};

}  // namespace raffolo
