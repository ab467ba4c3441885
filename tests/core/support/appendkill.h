#pragma once
// Kill tests for commands that append records: the command runs in a child
// process that is killed with SIGKILL at random moments; after every kill
// the records that were there before must be intact and followed only by
// whole records of the completed result, save a last record cut short at a
// memory page boundary by the kill itself (no process can prevent that).

#include <functional>
#include <string>

#include "tempfolder.h"

namespace raffolo::testing {

struct AppendKillCase {
    std::string name;
    std::string database;  // file name inside the folder
    std::size_t recordSize;
    // Lays out the files the command starts from (run before every child).
    std::function<void(const TempFolder&)> prepare;
    // The command, run in the child.
    std::function<void(const TempFolder&)> run;
};

struct KillFigures {
    int kills = 0;     // children killed mid-run and checked
    int finished = 0;  // children that finished before the kill came
    int torn = 0;      // kills that left a torn last record
    double seconds = 0;
};

// The fewest kills a test may judge by: the budget is stretched to reach them.
inline constexpr int kFewestKills = 10;

// Kills the command up to `mostKills` times within `budgetSeconds`.
KillFigures runAppendKillTest(const AppendKillCase& command, int mostKills, double budgetSeconds);

// Runs `work` in a forked child. With `killAfterMicros` >= 0 the child is
// killed with SIGKILL after that long; returns true when it was killed
// before finishing. A child that finishes must exit 0.
bool runInChild(const std::function<void()>& work, long killAfterMicros);

}  // namespace raffolo::testing
