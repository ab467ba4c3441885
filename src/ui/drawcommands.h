#pragma once
// The draw log at the program's edges: `raffolo --check-draws [FOLDER]`,
// which needs no display, and the completion at start of a pick that a stop
// of the program interrupted.

namespace raffolo {

struct CommandLine;

// Runs --check-draws as `line` gives it: prints one line per draw, the
// problems of the log and the files read, and returns the exit status
// (commandline.h).
int checkDraws(const CommandLine& line);

// In the work folder, at start: completes the picks a stop of the program
// left half written, and says so.
void completeInterruptedPicks();

}  // namespace raffolo
