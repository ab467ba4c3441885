#pragma once
// A whole file's bytes, written or read through a FileSystem, for the fuzz
// checks that set up files and compare them afterwards.

#include <string>
#include <string_view>

#include "files/file.h"
#include "files/filesystem.h"

namespace raffolo::fuzzcheck {

// Makes `path` hold exactly `bytes`.
inline void writeBytes(FileSystem& fs, const std::string& path, std::string_view bytes) {
    File file = fs.open(path, File::Mode::Replace);
    if (!bytes.empty()) file.writeAt(0, bytes.data(), bytes.size());
    file.close();
}

// Everything `path` holds.
inline std::string readBytes(FileSystem& fs, const std::string& path) {
    File file = fs.open(path, File::Mode::Read);
    std::string bytes(static_cast<std::size_t>(file.size()), '\0');
    if (!bytes.empty()) file.readAt(0, bytes.data(), bytes.size());
    file.close();
    return bytes;
}

}  // namespace raffolo::fuzzcheck
