#pragma once
// The fault loop: runs a command once cleanly to learn its file operations,
// then again with the Nth operation failing (once, and from then on) for
// every N, checking after each run that the failure was reported naming a
// file, that every file holds exactly its old content, exactly its completed
// content, or a state the case accepts, and that no stray file is left. It
// runs on the platform's file system and again on the one in memory, which
// must see the same operations.

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "files/fileerror.h"
#include "files/filesystem.h"
#include "testfiles.h"

namespace raffolo::testing {

// A folder's files, by name, with their bytes.
using FolderSnapshot = std::map<std::string, std::string>;

struct FaultLoopCase {
    std::string name;
    // Lays out the files the command starts from.
    std::function<void(TestFiles&)> prepare;
    // Runs the command on `files`, the loop's seam; returns the failure it
    // reported, if any (a thrown FileError is caught by the loop).
    std::function<std::optional<FileError>(TestFiles&, FileSystem& files)> run;
    // A state between old and completed that the command may leave behind,
    // e.g. the first k of n appended copies. Optional.
    std::function<bool(const std::string& file, const std::string& before,
                       const std::string& complete, const std::string& now)>
        acceptsPartial;
    // Files allowed to be left besides those before and after a clean run
    // (none by default).
    std::function<bool(const std::string& file)> mayRemain;
};

struct FaultLoopFigures {
    int faultPoints = 0;  // file operations of one clean run
    int runs = 0;         // faulted runs checked
};

FaultLoopFigures runFaultLoop(const FaultLoopCase& command);
// Prints the figures of one command's loop to the test log.
void reportFigures(const std::string& command, const FaultLoopFigures& figures);

// True when `now` is `before` followed by whole repeats of `unit` (from 0 up
// to the completed number): the shape a stopped series of appends leaves.
bool isPrefixOfAppends(const std::string& before, const std::string& complete,
                       const std::string& now, std::size_t unit);

}  // namespace raffolo::testing
