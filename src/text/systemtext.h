#pragma once
// Text for the files people open in other programs (the reports), in the
// system's encoding: UTF-8 on Linux and other Unix-like systems, the ANSI
// code page on Windows (where a character it lacks becomes "?"). The
// records and the exchange file keep the file code page (codepage.h).

#include <string>
#include <string_view>

namespace raffolo {

// `text`, in the file code page, in the system's encoding.
std::string systemTextFromFileText(std::string_view text);
// `text`, in UTF-8, in the system's encoding.
std::string systemTextFromUtf8(std::string_view text);

}  // namespace raffolo
