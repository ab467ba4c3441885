#pragma once
// Before a command that appended people reports success: are they in the
// file at the database's path? Another program may have renamed a file over
// it, removed it, or cut it short or written over it while the command ran.
// People written into a file no longer at the path are still in the open
// file, and are kept in a recovery file beside the database.

#include <cstdint>
#include <optional>
#include <string>

#include "files/fileerror.h"
#include "files/filesystem.h"

namespace raffolo {

// Checks that `file`, in which this command appended `count` people from
// record `first` on, is still the file at `path` with those people as its
// last records. No value when it is (or `count` is 0); otherwise the failure
// to report, saying what happened and where the people went, and
// `inFile`, when given, receives how many of them the file at the path may
// still hold.
std::optional<FileError> confirmAppended(FileSystem& files, const File& file,
                                         const std::string& path, std::int64_t first,
                                         std::int64_t count, std::int64_t* inFile = nullptr);

// The free name "<name>-recovered.dat" (then "-recovered-2.dat", ...) beside
// `databasePath`, created empty and open.
File createRecoveryFile(FileSystem& files, const std::string& databasePath);

}  // namespace raffolo
