/*
 * Hands completeUnendedDraws a replayer that runs each unended draw again, from its kept seed,
 * over the database its begin entry names.
 */
#include "pick/drawcompletion.h"

#include "pick/drawjournal.h"
#include "pick/drawreplay.h"

namespace raffolo {

std::vector<std::string> completeInterruptedDraws(FileSystem& files, const std::string& logPath,
                                                  bool flush, bool wholeLog) {
    return completeUnendedDraws(
        files, logPath, flush, wholeLog,
        [&](const DrawLogEntry& begin, const DrawSeed& seed, std::int64_t count) {
            // The captures are by reference, which holds because completeUnendedDraws uses the
            // replayer only before it returns.
            return replayAsDrawn(files, logPath, begin.value("database"), begin, seed, count);
        });
}

}  // namespace raffolo
