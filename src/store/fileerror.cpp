/*
 * Builds FileError messages of the form "Could not <operation> "<path>": <reason>" while keeping
 * the three parts separately. systemError takes the reason from strerror's text for an error
 * number.
 */
#include "store/fileerror.h"

#include <cstring>

namespace raffolo {

FileError::FileError(std::string operation, std::string path, std::string reason)
    : std::runtime_error("Could not " + operation + " \"" + path + "\": " + reason),
      operation_(std::move(operation)),
      path_(std::move(path)),
      reason_(std::move(reason)) {}

FileError systemError(const std::string& operation, const std::string& path, int errorNumber) {
    return FileError(operation, path, std::strerror(errorNumber));
}

}  // namespace raffolo
