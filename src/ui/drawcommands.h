#pragma once
// The draw log at the program's edges: `raffolo --check-draws [FOLDER]`,
// which needs no display, and the completion at start of a pick that a stop
// of the program interrupted.

namespace raffolo {

// Runs --check-draws when the command line asks for it: prints one line per
// draw and returns the exit status (0 when every draw checks out). Returns
// -1 when the command line does not ask for it.
int runCheckDraws(int argc, char** argv);

// In the work folder, at start: completes the picks a stop of the program
// left half written, and says so.
void completeInterruptedPicks();

}  // namespace raffolo
