#pragma once
// Ownership of the current database between copies of the program: the copy
// that makes a database current holds an exclusive lock on it (file.h) until
// it makes another one current or ends; a copy that finds it held only reads.
// The lock is on the database file itself, not on a lock file beside it: it
// then holds for every name of the file and needs no writable folder. Delete
// and Alphabetize rename a new file over the database, so the new file is
// locked from its creation and its lock carried over (carryTo) before the
// old one goes: at no moment is the path unguarded.

#include <optional>
#include <string>

#include "files/filesystem.h"

namespace raffolo {

class DatabaseLock {
public:
    enum class State {
        Unguarded,  // no lock: none taken yet, or the file system has none
        Owned,      // this copy holds the lock
        InUse,      // another copy holds it: this copy may only read
    };

    // The lock on `path`, the file created empty when missing. Never throws:
    // a file that cannot be opened gives Unguarded, and the command that
    // reads it next reports why.
    static DatabaseLock take(FileSystem& files, const std::string& path);

    State state() const { return state_; }
    bool inUse() const { return state_ == State::InUse; }
    // True when this lock is already held on the file `path` names.
    bool holds(const std::string& path) const;
    // The identity of the file locked, while owned; none otherwise.
    std::optional<FileIdentity> identity() const;

    // A whole-file replacement has renamed a new file over the database;
    // `replacement`, locked since its creation, now guards the path and the
    // lock on the old file goes. Without ownership it is simply let go.
    void carryTo(File replacement) noexcept;

private:
    File file_;
    State state_ = State::Unguarded;
};

}  // namespace raffolo
