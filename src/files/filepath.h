#pragma once
// Paths as strings: the one place that splits and joins them, at the
// system's separators ('/' everywhere, '\\' and a drive too on Windows).

#include <cstddef>
#include <string>

namespace raffolo {

// Where the name part of `path` starts: after its last separator (or drive),
// 0 when it has no folder part.
std::size_t fileNameStart(const std::string& path);
// The folder part of `path` ("." when it has none).
std::string folderOf(const std::string& path);
// The name part of `path`: all of it when it has no folder part.
std::string fileNameOf(const std::string& path);
// `folder` joined with `name` by the platform's separator.
std::string joinPath(const std::string& folder, const std::string& name);
// True when `path` does not depend on the working folder.
bool isAbsolutePath(const std::string& path);

}  // namespace raffolo
