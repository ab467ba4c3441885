// The files the program keeps for its draws (the draw log, a sealed draw's
// key, a draw's roster) are no database, no file to import and no file to export to: by
// their names, and by what they hold whatever they are called. Each use
// refuses them naming the file, and leaves them as they were.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "commands/databasesource.h"
#include "exchange/exportpeople.h"
#include "exchange/importpeople.h"
#include "peoplefixture.h"
#include "pick/drawlog.h"
#include "pick/drawstream.h"
#include "pick/sealeddraw.h"
#include "records/programfiles.h"
#include "testing/memoryfiles.h"

namespace raffolo {
namespace {

using testing::makePeople;
using testing::makePerson;
using testing::numberedPeople;
using testing::recordBytes;

// Working folder of every MemoryFiles here; relative paths, such as the bare draw log name,
// resolve against it, and absolutePath gives the full form that errors report.
constexpr const char* kWork = "/event";
// Database that every use opens, reads or writes; it sits in kWork beside the draw log the fixture
// seals.
const std::string kDatabase = "/event/club.dat";

// A folder where a draw was sealed, as the program leaves it.
struct EventFolder {
    // Built on kWork, so a bare kDrawLogName names the same file as `log`.
    MemoryFiles files{kWork};
    std::string log = joinPath(kWork, kDrawLogName);
    std::string key;
    std::string roster;

    // Seals a draw of 2 from 20 numbered people, so the folder holds a draw log, a seal's key and
    // a roster; the cases read the key and roster bytes, so sealDraw must leave both in place.
    EventFolder() {
        files.put(kDatabase, recordBytes(makePeople(numberedPeople(20))));
        SealRequest seal;
        seal.databasePath = kDatabase;
        // A bare name, so the history resolves inside kWork.
        seal.historyPath = kHistoryFileName;
        seal.logPath = log;
        seal.count = 2;
        seal.publicSource = "the lottery";
        seal.publicNumbers = 1;
        seal.seed = fixedDrawSeed(3);
        seal.files = &files;
        const SealedDraw sealed = sealDraw(seal);
        // Key and roster paths come from the log's path together with the sealed draw's commitment
        // or digest, so they can only be known after sealing.
        key = keyFilePath(log, kSealKeyKind, sealed.commitment);
        roster = rosterFilePath(log, sealed.digest);
    }
};

// One way the program takes a path from the user, named for the trace output.
struct Use {
    const char* name;
    // Runs the use on `path`; the failure it reports, if any.
    std::function<std::optional<FileError>(MemoryFiles& files, const std::string& path)> run;
};

const Use kUses[] = {
    {"Database",
     [](MemoryFiles& files, const std::string& path) -> std::optional<FileError> {
         AppState state = testing::stateFor(kDatabase, 1);
         state.files = &files;
         std::optional<FileError> failure;
         // Acceptance returns nullopt, which the test reports as "accepted"; on refusal the state
         // must still point at the database it had.
         if (openDatabaseSource(state, path, &failure)) return std::nullopt;
         EXPECT_EQ(state.databasePath, kDatabase);
         return failure;
     }},
    {"Import",
     [](MemoryFiles& files, const std::string& path) -> std::optional<FileError> {
         ImportRequest request;
         request.exchangePath = path;
         request.databasePath = kDatabase;
         request.ticks[0] = true;
         request.files = &files;
         return importPeople(request).stoppedBy;
     }},
    {"Export",
     [](MemoryFiles& files, const std::string& path) -> std::optional<FileError> {
         ExportRequest request;
         request.databasePath = kDatabase;
         request.exportPath = path;
         request.ticks[0] = true;
         request.files = &files;
         // Export reports failure by throwing FileError rather than through a field like import's
         // stoppedBy; catching it here lets all three uses report failure the same way.
         try {
             static_cast<void>(exportPeople(request));
         } catch (const FileError& error) {
             return error;
         }
         return std::nullopt;
     }},
};

// Each use meets each case on a fresh EventFolder, so no case sees files another case left behind.
TEST(ProgramFilesTest, TheDrawLogAndKeysAreRefusedByNameAndByContent) {
    struct Case {
        const char* name;
        std::function<std::string(EventFolder&)> place;  // returns the path chosen
        const char* what;                                // in the reason
    };
    // Builds a placer that copies the log's or the key's bytes to a new path; any `from` other
    // than "log" copies the key.
    const auto copyTo = [](const std::string& from, const std::string& to) {
        return [from, to](EventFolder& event) {
            const std::string source = from == "log" ? event.log : event.key;
            event.files.put(to, *event.files.contents(source));
            return to;
        };
    };
    // The first six cases can be refused by path or name shape; the last three sit under plain
    // names, so only their contents can give them away.
    const Case cases[] = {
        {"the draw log", [](EventFolder& event) { return event.log; }, "It is the draw log"},
        {"the draw log by its bare name",
         [](EventFolder&) { return std::string(kDrawLogName); }, "It is the draw log"},
        {"a seal's key", [](EventFolder& event) { return event.key; }, "the key a draw waits"},
        {"a key of another kind",
         [](EventFolder& event) {
             // A key name of another kind in another folder holds no bytes, so the name alone must
             // cause the refusal.
             const std::string path = "/elsewhere/seed-0123456789abcdef.key";
             event.files.put(path, "");
             return path;
         },
         "the key a draw waits"},
        {"the roster kept with the seal", [](EventFolder& event) { return event.roster; },
         "the roster it keeps beside its draw log"},
        {"a roster's name in another folder",
         [](EventFolder& event) {
             // "roster-" followed by 64 hex digits and ".bin", away from the log's folder.
             const std::string path = "/elsewhere/roster-" + std::string(64, 'e') + ".bin";
             event.files.put(path, *event.files.contents(event.roster));
             return path;
         },
         "the roster it keeps beside its draw log"},
        {"a draw log under another name", copyTo("log", "/elsewhere/members.dat"),
         "It holds a draw log"},
        {"a key under another name", copyTo("key", "/elsewhere/backup.txt"),
         "It holds the key of a draw"},
        {"a run's kept seed with what a full disk left, under another name",
         [](EventFolder& event) {
             const std::string path = "/elsewhere/seed-copy.dat";
             // A seed file's text followed by the lines of a run's outcome; it must still be
             // recognised as a draw's key.
             event.files.put(path, "Raffolo draw seed\n" + std::string(64, 'a') +
                                       "\noutcome all picked\npicked 3\n");
             return path;
         },
         "It holds the key of a draw"},
    };
    for (const Use& use : kUses) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(use.name) + ": " + c.name);
            EventFolder event;
            const std::string path = c.place(event);
            // Snapshots of the file list, the log and the chosen file; the checks after the run
            // compare against them to show nothing was created, removed or rewritten.
            const std::vector<std::string> before = event.files.paths();
            const std::string log = *event.files.contents(event.log);
            const std::string held = *event.files.contents(event.files.absolutePath(path));
            const std::optional<FileError> failure = use.run(event.files, path);
            ASSERT_TRUE(failure.has_value()) << "accepted";
            // The error names the absolute path, even when the use was given the bare log name.
            EXPECT_EQ(failure->path(), event.files.absolutePath(path)) << failure->what();
            EXPECT_NE(failure->reason().find(c.what), std::string::npos) << failure->what();
            EXPECT_EQ(event.files.paths(), before);
            EXPECT_EQ(*event.files.contents(event.log), log);
            EXPECT_EQ(*event.files.contents(event.files.absolutePath(path)), held);
        }
    }
}

// What only looks like them is used as usual: a database whose first code
// reads like a log's first line, an exchange file starting with one, a file
// named like a key but of another shape.
TEST(ProgramFilesTest, FilesThatOnlyResembleThemAreUsed) {
    MemoryFiles files(kWork);
    files.put(kDatabase, recordBytes(makePeople(numberedPeople(2))));
    // A person whose code reads like a draw log's first line.
    files.put("/elsewhere/lookalike.dat", recordBytes({makePerson({.code = "draw 1 begin"})}));
    files.put("/elsewhere/names.csv", "draw 1 begin\nchain 12\n");
    // Named like a key, but its second line is not hex.
    files.put("/elsewhere/seal-notes.key", "Raffolo sealed draw seed\nnot hex\n");
    // The roster prefix with a suffix that is not 64 hex digits.
    files.put("/elsewhere/roster-2026.bin", recordBytes(makePeople(numberedPeople(2))));
    // One set of files serves every use and path and is not rebuilt between runs.
    for (const Use& use : kUses) {
        for (const char* path : {"/elsewhere/lookalike.dat", "/elsewhere/names.csv",
                                 "/elsewhere/seal-notes.key", "/elsewhere/roster-2026.bin"}) {
            SCOPED_TRACE(std::string(use.name) + ": " + path);
            // A use may still fail here, for example on a file it cannot read as its kind, but the
            // reason must not mention a draw.
            const std::optional<FileError> failure = use.run(files, path);
            if (failure) {
                EXPECT_EQ(failure->reason().find("draw"), std::string::npos) << failure->what();
            }
        }
    }
}

}  // namespace
}  // namespace raffolo
