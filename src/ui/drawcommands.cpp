#include "ui/drawcommands.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "files/fileerror.h"
#include "files/filepath.h"
#include "pick/drawcheck.h"
#include "pick/drawjournal.h"
#include "pick/drawlog.h"
#include "ui/dialogs.h"
#include "ui/errorboundary.h"
#include "ui/session.h"

namespace raffolo {

int runCheckDraws(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "--check-draws") != 0) return -1;
    if (argc > 3) {
        std::fprintf(stderr, "Usage: raffolo --check-draws [FOLDER]\n");
        return 2;
    }
    FileSystem& files = *appState().files;
    try {
        const std::string folder =
            files.absolutePath(argc == 3 ? std::string(argv[2]) : files.workingDirectory());
        const std::string log = joinPath(folder, kDrawLogName);
        if (!files.fileExists(log)) {
            std::printf("There is no draw log %s: no draw has been made in this folder.\n",
                        log.c_str());
            return 1;
        }
        const DrawLogCheck check = checkDrawLog(files, log);
        for (const DrawCheck& draw : check.draws) std::printf("%s\n", draw.verdict.c_str());
        for (const std::string& problem : check.problems) std::printf("%s\n", problem.c_str());
        const std::size_t failed = static_cast<std::size_t>(
            std::count_if(check.draws.begin(), check.draws.end(),
                          [](const DrawCheck& d) { return !d.passed; }));
        const auto waiting = static_cast<std::size_t>(
            std::count_if(check.draws.begin(), check.draws.end(),
                          [](const DrawCheck& d) { return d.waiting; }));
        std::printf("%zu of %zu draws check out", check.draws.size() - failed - waiting,
                    check.draws.size());
        if (waiting > 0) std::printf("; %zu sealed and not run yet", waiting);
        std::printf(".\n");
        return check.passed() ? 0 : 1;
    } catch (const FileError& error) {
        std::fprintf(stderr, "The draws could not be checked: %s: %s\n", error.path().c_str(),
                     error.reason().c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "The draws could not be checked: %s\n", error.what());
    }
    return 2;
}

void completeInterruptedPicks() {
    guarded(nullptr, QStringLiteral("A pick interrupted by a stop of the program could not be "
                                    "completed."),
            [] {
                for (const std::string& note :
                     completeInterruptedDraws(*appState().files, kDrawLogName))
                    dialogs().message(nullptr, QString::fromStdString(note));
            });
}

}  // namespace raffolo
