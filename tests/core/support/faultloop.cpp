/*
 * Runs a command against a file system that fails one chosen operation, once for each operation a
 * clean run makes, and checks that every failure is either reported with a file of the folder or
 * leaves the completed result. A clean run first fixes the completed snapshot and the number of
 * fault points. Each faulted run then starts from a fresh folder that prepare lays out, and
 * checkFolder requires every file to hold its old content, its completed content, or a partial one
 * the case accepts. The whole loop runs on the system's files and then on files in memory, which
 * must give the same figures.
 */
#include "faultloop.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>

#include "testing/faultyfilesystem.h"

namespace raffolo::testing {

// True when `now` starts with `before`, is a prefix of `complete`, and adds whole units; for
// example, with before 100 bytes, unit 50 and complete 250, a 150-byte prefix passes but 175 bytes
// do not.
bool isPrefixOfAppends(const std::string& before, const std::string& complete,
                       const std::string& now, std::size_t unit) {
    if (now.size() < before.size() || now.size() > complete.size()) return false;
    if ((now.size() - before.size()) % unit != 0) return false;
    return complete.compare(0, now.size(), now) == 0 && now.compare(0, before.size(), before) == 0;
}

namespace {

// A thrown FileError is returned like one the command reports itself, so both ways of failing are
// checked alike.
std::optional<FileError> runGuarded(const FaultLoopCase& command, TestFiles& folder,
                                    FileSystem& files) {
    try {
        return command.run(folder, files);
    } catch (const FileError& error) {
        return error;
    }
}

void checkFolder(const FaultLoopCase& command, const TestFiles& folder,
                 const FolderSnapshot& before, const FolderSnapshot& complete) {
    const FolderSnapshot now = folder.snapshot();
    for (const auto& [name, bytes] : now) {
        const auto old = before.find(name);
        const auto done = complete.find(name);
        // A file in neither snapshot is stray unless mayRemain accepts its name.
        if (old == before.end() && done == complete.end()) {
            if (!command.mayRemain || !command.mayRemain(name))
                ADD_FAILURE() << "stray file left behind: " << name;
            continue;
        }
        if (old != before.end() && old->second == bytes) continue;
        if (done != complete.end() && done->second == bytes) continue;
        // A side that has no such file is passed to acceptsPartial as empty content.
        const std::string oldBytes = old != before.end() ? old->second : std::string();
        const std::string doneBytes = done != complete.end() ? done->second : std::string();
        if (command.acceptsPartial && command.acceptsPartial(name, oldBytes, doneBytes, bytes))
            continue;
        ADD_FAILURE() << name << " holds neither its old nor its completed content ("
                      << bytes.size() << " bytes; old " << oldBytes.size() << ", completed "
                      << doneBytes.size() << ")";
    }
    for (const auto& [name, bytes] : before) {
        // A file may be missing only if the completed run removes it as well.
        if (now.count(name) == 0 && complete.count(name) != 0) ADD_FAILURE() << name << " vanished";
    }
}

FaultLoopFigures runFaultLoopOn(Backend backend, const FaultLoopCase& command) {
    SCOPED_TRACE(backend == Backend::System ? "on the system's files" : "on files in memory");
    FaultLoopFigures figures;
    FolderSnapshot complete;
    {
        TestFiles folder(backend);
        FaultyFileSystem faults(folder.files());
        command.prepare(folder);
        faults.clear();
        const std::optional<FileError> error = runGuarded(command, folder, faults);
        // The operation count of the clean run sets how many faulted runs each mode needs.
        figures.faultPoints = faults.operationCount();
        faults.clear();
        if (error) {
            ADD_FAILURE() << "clean run failed: " << error->what();
            return figures;
        }
        complete = folder.snapshot();
    }
    // First with a single EIO at operation n, then with a persistent ENOSPC from operation n.
    for (const bool persistent : {false, true}) {
        // With 3 fault points, n runs from 1 to 4 in each mode, and the fourth run must be clean;
        // any failure ends the loop at once.
        for (int n = 1;; ++n) {
            SCOPED_TRACE(std::string(persistent ? "persistent" : "single") +
                         " failure of operation " + std::to_string(n));
            TestFiles folder(backend);
            FaultyFileSystem faults(folder.files());
            command.prepare(folder);
            const FolderSnapshot before = folder.snapshot();
            faults.clear();
            faults.failOperation(n, persistent ? ENOSPC : EIO, persistent);
            const std::optional<FileError> error = runGuarded(command, folder, faults);
            const int operations = faults.operationCount();
            faults.clear();
            ++figures.runs;
            if (n > figures.faultPoints) {
                // Past the last operation: the run is a clean one again.
                EXPECT_FALSE(error.has_value()) << error->what();
                EXPECT_EQ(folder.snapshot(), complete);
                break;
            }
            // The count must reach n, or the failure was never injected.
            EXPECT_GE(operations, n);
            if (!error) {
                // A failure the command may absorb (a leftover it could not
                // remove, say) is fine only when the result is complete.
                EXPECT_EQ(folder.snapshot(), complete)
                    << "a failure was neither reported nor harmless";
            } else {
                const std::string& root = folder.folder();
                // rfind at position 0 checks that the path begins with the folder.
                EXPECT_EQ(error->path().rfind(root, 0), 0u)
                    << "the error names no file of the folder: " << error->what();
                EXPECT_NE(std::string(error->what()).find(error->path()), std::string::npos)
                    << error->what();
                EXPECT_NE(error->reason(), "");
            }
            checkFolder(command, folder, before, complete);
            if (::testing::Test::HasFailure()) return figures;
        }
    }
    return figures;
}

}  // namespace

// The memory run is skipped once the system run fails; otherwise both backends must show the same
// fault points and runs.
FaultLoopFigures runFaultLoop(const FaultLoopCase& command) {
    SCOPED_TRACE(command.name);
    const FaultLoopFigures figures = runFaultLoopOn(Backend::System, command);
    if (::testing::Test::HasFailure()) return figures;
    const FaultLoopFigures inMemory = runFaultLoopOn(Backend::Memory, command);
    EXPECT_EQ(inMemory.faultPoints, figures.faultPoints);
    EXPECT_EQ(inMemory.runs, figures.runs);
    return figures;
}

void reportFigures(const std::string& command, const FaultLoopFigures& figures) {
    std::printf("[fault loop] %s: %d fault points, %d faulted runs\n", command.c_str(),
                figures.faultPoints, figures.runs);
}

}  // namespace raffolo::testing
