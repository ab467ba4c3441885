#pragma once
// The completion of draws a run left unended (drawjournal.h): batches
// stopped half written, and end entries written from a kept seed, a prize
// draw's reserves drawn again over what it was drawn from (drawreplay.h).

#include <string>
#include <vector>

#include "files/filesystem.h"

namespace raffolo {

// completeUnendedDraws() (drawjournal.h) with each draw run again by
// replayAsDrawn() over the database its begin entry names, or the roster
// kept beside the log.
std::vector<std::string> completeInterruptedDraws(FileSystem& files, const std::string& logPath,
                                                  bool flush = true, bool wholeLog = true);

}  // namespace raffolo
