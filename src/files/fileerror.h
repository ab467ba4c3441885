#pragma once
// The one error every file operation reports: what was done, to which file,
// and the system's reason.

#include <stdexcept>
#include <string>

namespace raffolo {

class FileError : public std::runtime_error {
public:
    FileError(std::string operation, std::string path, std::string reason);

    const std::string& operation() const { return operation_; }
    const std::string& path() const { return path_; }
    const std::string& reason() const { return reason_; }

private:
    std::string operation_;
    std::string path_;
    std::string reason_;
};

// A FileError for `path` whose reason is the system's text for `errorNumber`.
FileError systemError(const std::string& operation, const std::string& path, int errorNumber);

#ifdef _WIN32
// A FileError for `path` whose reason is Windows' text for `errorCode`
// (a GetLastError() value).
FileError windowsError(const std::string& operation, const std::string& path,
                       unsigned long errorCode);
#endif

}  // namespace raffolo
