/*
 * Builds FileError values. The constructor composes the runtime_error message from the operation,
 * path and reason, and keeps each part. Two helpers turn a C errno value or a Windows error code
 * into the reason, always with the default kind Failure.
 */
#include "files/fileerror.h"

#include <cstring>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace raffolo {

// Base classes are initialised before members, so the message is built from the strings before
// they are moved into the fields.
FileError::FileError(std::string operation, std::string path, std::string reason, Kind kind)
    : std::runtime_error("Could not " + operation + " \"" + path + "\": " + reason),
      operation_(std::move(operation)),
      path_(std::move(path)),
      reason_(std::move(reason)),
      kind_(kind) {}

FileError systemError(const std::string& operation, const std::string& path, int errorNumber) {
    return FileError(operation, path, std::strerror(errorNumber));
}

#ifdef _WIN32
FileError windowsError(const std::string& operation, const std::string& path,
                       unsigned long errorCode) {
    // The system's own text, in UTF-8 like every path and message here.
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its pointer through the
    // address passed, hence the cast; LocalFree below releases it.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
            FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, errorCode, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string reason;
    if (length > 0) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr,
                                             0, nullptr, nullptr);
        reason.resize(static_cast<std::size_t>(size > 0 ? size : 0));
        WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), reason.data(), size,
                            nullptr, nullptr);
    }
    if (text) LocalFree(text);
    // Trailing line breaks, spaces and periods are cut so the reason ends cleanly after the colon
    // in the message.
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                               reason.back() == ' ' || reason.back() == '.'))
        reason.pop_back();
    // When the system gives no text, the number itself is the reason.
    if (reason.empty()) reason = "Windows error " + std::to_string(errorCode);
    return FileError(operation, path, reason);
}
#endif

}  // namespace raffolo
