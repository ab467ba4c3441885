#pragma once
// What a command that changes a file reports once it has run. Its commit
// point is the step that makes the change (the rename of the new file over
// the old, or the last write in place): a failure before it is thrown and
// leaves everything as it was; a failure after it (flushing the change to
// the disk) is kept here instead, for the change is made and the command
// finishes as it does on success. A command that changes a file piece by
// piece (copies, an import) may also stop partway on a failure: what it
// made before stays, and the failure is kept as `stoppedBy`.

#include <optional>

#include "files/fileerror.h"

namespace raffolo {

// What every change that may be left unconfirmed reports: the failure that
// kept a change that is made from being confirmed.
struct ConfirmableOutcome {
    std::optional<FileError> unconfirmed = std::nullopt;
};

struct ChangeOutcome : ConfirmableOutcome {
    bool changed = false;  // false: there was nothing to change; nothing was touched
    // `unconfirmed`: the change is made but could not be confirmed on disk.
    // Set when a failure stopped the change partway.
    std::optional<FileError> stoppedBy = std::nullopt;

    explicit operator bool() const { return changed; }
};

// Flushes and closes `file` (a File or RecordFile) once its change is made:
// a failure then means the change is not confirmed on disk, so it is
// returned rather than thrown.
template <typename AnyFile>
std::optional<FileError> flushAfterCommit(AnyFile& file) {
    try {
        file.sync();
        file.close();
    } catch (const FileError& error) {
        return error;
    }
    return std::nullopt;
}

}  // namespace raffolo
