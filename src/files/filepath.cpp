// The splitting and joining of paths.

#include "files/filepath.h"

#include <string_view>

namespace raffolo {

namespace {

#ifdef _WIN32
constexpr const char* kSeparators = "\\/";
constexpr char kSeparator = '\\';
// "C:" or "C:\" at the start: a drive, whose root keeps its separator.
bool startsWithDrive(const std::string& path) {
    // Only a letter and a colon are checked, so a bare "C:" counts as a drive.
    return path.size() >= 2 && path[1] == ':' &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}
#else
constexpr const char* kSeparators = "/";
constexpr char kSeparator = '/';
bool startsWithDrive(const std::string&) {
    return false;
}
#endif

bool isSeparator(char c) {
    return std::string_view(kSeparators).find(c) != std::string_view::npos;
}

}  // namespace

// "a/b.dat" gives 2; on Windows "C:b.dat" also gives 2, past the drive.
std::size_t fileNameStart(const std::string& path) {
    const auto slash = path.find_last_of(kSeparators);
    if (slash != std::string::npos) return slash + 1;
    return startsWithDrive(path) ? 2 : 0;
}

// A root keeps its separator: "/x" gives "/", "C:\x" gives "C:\", "a/b/x" gives "a/b", and on
// Windows "C:x" gives "C:".
std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of(kSeparators);
    const bool drive = startsWithDrive(path);
    if (slash == std::string::npos) return drive ? path.substr(0, 2) : ".";
    if (slash == 0 || (drive && slash == 2)) return path.substr(0, slash + 1);
    return path.substr(0, slash);
}

std::string fileNameOf(const std::string& path) {
    return path.substr(fileNameStart(path));
}

// No separator goes after one already present or after a bare drive, so "C:" and "x" give "C:x".
std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (isSeparator(folder.back())) return folder + name;
    if (startsWithDrive(folder) && folder.size() == 2) return folder + name;
    return folder + kSeparator + name;
}

// On Windows a drive counts only with a separator after it; "C:x" is not absolute.
bool isAbsolutePath(const std::string& path) {
    if (!path.empty() && isSeparator(path.front())) return true;
    return startsWithDrive(path) && path.size() > 2 && isSeparator(path[2]);
}

}  // namespace raffolo
