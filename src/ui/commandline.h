#pragma once
// The command line. `raffolo [FOLDER]` starts the windows; --help, --version
// and --check-draws need no display and run before any window system is
// started, so that they work on a machine without one.

#include <string>
#include <vector>

namespace raffolo {

// Exit statuses of --check-draws.
inline constexpr int kDrawsCheckOut = 0;
inline constexpr int kADrawFails = 1;
inline constexpr int kCannotCheck = 2;  // also: the command line cannot be read

struct CommandLine {
    bool help = false;
    bool version = false;
    bool checkDraws = false;
    std::vector<std::string> folders;  // as given, in order
    std::string database;              // --database FILE
    std::string history;               // --history FILE
    std::vector<std::string> expected; // --expect FINGERPRINT, each
    // Why the command line cannot be read, in words; empty when it can.
    std::string error;
};

// Reads `argv` (options in any order, a value after a space or an "=", "--"
// ending the options). Needs no application object.
CommandLine readCommandLine(int argc, char** argv);

// What --help prints: the usage, each option and the exit statuses.
std::string commandLineHelp();

// Runs what the command line asks for that needs no window (--help,
// --version, --check-draws, or a command line it cannot read) and returns
// the exit status; -1 when it asks for the windows.
int runWithoutWindows(int argc, char** argv);

}  // namespace raffolo
