/*
 * Runs the command-line check of a folder's draw log, and at start completes picks that a stop of
 * the program interrupted. checkDraws resolves the folder and the database and history files, then
 * lets checkDrawLog judge every draw. It prints a verdict and fingerprints for each draw, the
 * log's problems, where each expected fingerprint falls and a summary, then maps the counts to an
 * exit status. completeInterruptedPicks runs completeInterruptedDraws on the work folder's draw
 * log inside guarded(), so a failure becomes a message box and does not end the program.
 */
#include "ui/drawcommands.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "files/fileerror.h"
#include "files/filepath.h"
#include "pick/drawcheck.h"
#include "pick/drawcompletion.h"
#include "pick/drawjournal.h"
#include "pick/drawlog.h"
#include "pick/sealeddraw.h"
#include "ui/commandline.h"
#include "ui/dialogs.h"
#include "ui/errorboundary.h"
#include "ui/session.h"

namespace raffolo {

int checkDraws(const CommandLine& line) {
    FileSystem& files = *appState().files;
    // Every early exit on a bad path goes through here: the message goes to standard error and the
    // status returned is kCannotCheck.
    const auto cannot = [](const std::string& path, const std::string& reason) {
        std::fprintf(stderr, "The draws could not be checked: %s: %s\n", path.c_str(),
                     reason.c_str());
        return kCannotCheck;
    };
    try {
        // With no folder given, the working directory is checked; when several folders are given,
        // only the first is used.
        const std::string folder = files.absolutePath(
            line.folders.empty() ? files.workingDirectory() : line.folders.front());
        // "FOLDER/." is there for a folder only.
        if (!files.fileExists(folder)) return cannot(folder, "The folder does not exist.");
        if (!files.fileExists(joinPath(folder, "."))) return cannot(folder, "It is not a folder.");
        DrawCheckFiles checked = drawCheckFilesIn(folder);
        // Starts from the files drawCheckFilesIn finds in the folder; a database or history named
        // on the command line replaces that default, is made absolute, and must exist.
        for (const auto& [given, target] : {std::pair{&line.database, &checked.database},
                                            std::pair{&line.history, &checked.history}}) {
            if (given->empty()) continue;
            *target = files.absolutePath(*given);
            if (!files.fileExists(*target)) return cannot(*target, "It is not there.");
        }
        if (!files.fileExists(checked.log)) {
            std::fprintf(stderr, "There is no draw log %s: no draw has been made in this folder.\n",
                         checked.log.c_str());
            return kCannotCheck;
        }
        const DrawLogCheck check = checkDrawLog(files, checked);
        for (const DrawCheck& draw : check.draws) {
            std::printf("%s\n", draw.verdict.c_str());
            if (!draw.fingerprint.empty())
                std::printf("    Fingerprint of its seal: %s\n", draw.fingerprint.c_str());
            std::printf("    Fingerprint of the log after it: %s\n", draw.lastFingerprint.c_str());
        }
        for (const std::string& problem : check.problems) std::printf("%s\n", problem.c_str());
        bool expectedFound = true;
        // Each expected fingerprint is looked up among the log's fingerprints; one not found makes
        // the whole run fail below, though the rest are still reported.
        for (const std::string& typed : line.expected) {
            const std::string digits = readFingerprint(typed).value_or(std::string());
            const FingerprintPlace place = findFingerprint(check, digits);
            const std::string shown = sealFingerprint(digits);
            if (!place.found) {
                expectedFound = false;
                std::printf("The fingerprint %s is not in the draw log %s.\n", shown.c_str(),
                            checked.log.c_str());
                continue;
            }
            std::printf("The fingerprint %s is that of the log after its draw %lld %s entry at "
                        "line %lld; %lld %s it, and %lld %s begun after it.\n",
                        shown.c_str(), static_cast<long long>(place.entry.draw),
                        place.entry.kind.c_str(), static_cast<long long>(place.entry.line),
                        static_cast<long long>(place.entriesAfter),
                        place.entriesAfter == 1 ? "entry follows" : "entries follow",
                        static_cast<long long>(place.drawsAfter),
                        place.drawsAfter == 1 ? "draw was" : "draws were");
        }
        // This test comes after the fingerprint lines, so those lines are printed even for a log
        // with no draw.
        if (check.draws.empty()) {
            std::fprintf(stderr, "The draw log %s holds no draw: there is nothing to check.\n",
                         checked.log.c_str());
            return kCannotCheck;
        }
        // Takes a plain function pointer, which only capture-free lambdas such as the three below
        // convert to.
        const auto count = [&](bool (*which)(const DrawCheck&)) {
            return static_cast<std::size_t>(
                std::count_if(check.draws.begin(), check.draws.end(), which));
        };
        const std::size_t waiting = count([](const DrawCheck& d) { return d.waiting; });
        const std::size_t passed = count([](const DrawCheck& d) { return d.passed; });
        const std::size_t uncheckable = count([](const DrawCheck& d) { return d.uncheckable; });
        std::printf("%zu of %zu draws check out", passed - waiting, check.draws.size());
        if (waiting > 0) std::printf("; %zu sealed and not run yet", waiting);
        std::printf(".\n");
        std::string read;
        for (const std::string& name : check.filesRead) read += (read.empty() ? "" : ", ") + name;
        std::printf("Files read: %s.\n", read.c_str());
        // Any draw neither passed nor uncheckable, any log problem or any missing fingerprint
        // fails the run; otherwise an uncheckable draw gives kCannotCheck. For example, with 3
        // draws, 2 passed, 1 uncheckable and no problems, 2 + 1 is not below 3, so the result is
        // kCannotCheck.
        if (passed + uncheckable < check.draws.size() || !check.problems.empty() ||
            !expectedFound)
            return kADrawFails;
        return uncheckable > 0 ? kCannotCheck : kDrawsCheckOut;
    } catch (const FileError& error) {
        return cannot(error.path(), error.reason());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "The draws could not be checked: %s\n", error.what());
    }
    return kCannotCheck;
}

void completeInterruptedPicks() {
    guarded(nullptr, QStringLiteral("A pick interrupted by a stop of the program could not be "
                                    "completed."),
            [] {
                // Each note from a completed draw is shown in its own message box, with no parent
                // window.
                for (const std::string& note :
                     completeInterruptedDraws(*appState().files, kDrawLogName))
                    dialogs().message(nullptr, QString::fromStdString(note));
            });
}

}  // namespace raffolo
