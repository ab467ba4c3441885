#pragma once
// The one error every file operation reports: what was done, to which file,
// the reason, and its kind: the file could not be used, what it holds is
// damaged, or a rule refused the operation.

#include <stdexcept>
#include <string>

namespace raffolo {

class FileError : public std::runtime_error {
public:
    enum class Kind {
        Failure,  // the file could not be opened, read or written
        Damaged,  // the file was read, but what it holds is not what it should be
        Refused,  // a rule forbids the operation; nothing was wrong with the file
    };

    FileError(std::string operation, std::string path, std::string reason,
              Kind kind = Kind::Failure);

    const std::string& operation() const { return operation_; }
    const std::string& path() const { return path_; }
    const std::string& reason() const { return reason_; }
    Kind kind() const { return kind_; }

private:
    std::string operation_;
    std::string path_;
    std::string reason_;
    Kind kind_;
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
