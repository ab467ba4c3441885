/*
 * Converts report text to the system's encoding: on Windows through UTF-16 into the ANSI code
 * page, elsewhere into UTF-8, where UTF-8 input passes as it is. Pure ASCII, or a system page that
 * already matches, skips conversion because its bytes read the same either way.
 */
#include "text/systemtext.h"

#include "text/codepage.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace raffolo {

#ifdef _WIN32

namespace {

bool isAscii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

}  // namespace

std::string systemTextFromUtf8(std::string_view text) {
    const UINT page = GetACP();
    if (page == CP_UTF8 || isAscii(text)) return std::string(text);
    const int size = static_cast<int>(text.size());
    // The call without a buffer only measures the UTF-16 length; the next fills it, and the
    // explicit byte count means no terminator is added.
    const int wideSize = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(wideSize), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), wideSize);
    // Characters the ANSI page lacks are written as "?".
    const int outSize =
        WideCharToMultiByte(page, 0, wide.data(), wideSize, nullptr, 0, "?", nullptr);
    std::string out(static_cast<std::size_t>(outSize), '\0');
    WideCharToMultiByte(page, 0, wide.data(), wideSize, out.data(), outSize, "?", nullptr);
    return out;
}

std::string systemTextFromFileText(std::string_view text) {
    // A system whose code page is the file's takes the bytes as they are.
    if (GetACP() == 1252 || isAscii(text)) return std::string(text);
    // Any other page goes through UTF-8, the form systemTextFromUtf8 takes.
    return systemTextFromUtf8(cp1252ToUtf8(text));
}

#else

std::string systemTextFromUtf8(std::string_view text) {
    return std::string(text);
}

std::string systemTextFromFileText(std::string_view text) {
    return cp1252ToUtf8(text);
}

#endif

}  // namespace raffolo
