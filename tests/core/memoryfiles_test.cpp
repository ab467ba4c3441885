// The commands on the file system in memory behave as on the platform's: from
// the same files each leaves the same bytes in every file, returns the same
// results and reports the same failures, so that what the fast tests and the
// fuzzers find on it holds for the program.

#include "testing/memoryfiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "exchange/exportpeople.h"
#include "exchange/importpeople.h"
#include "exchangeticks.h"
#include "peoplefixture.h"
#include "pick/randompick.h"
#include "reports/listingreport.h"
#include "commands/alphabetize.h"
#include "commands/clearomits.h"
#include "commands/databasesource.h"
#include "commands/deleterecords.h"
#include "commands/historysearch.h"
#include "commands/locate.h"
#include "commands/saving.h"
#include "files/tempname.h"
#include "testfiles.h"

namespace raffolo {
namespace {

using testing::Backend;
using testing::Person;
using testing::TestFiles;

// Records are fixed-size, so a database is just each person's kPersonRecordSize bytes laid end to
// end in order.
std::string records(const std::vector<Person>& people) {
    std::string bytes;
    for (const Person& p : people) bytes.append(testing::makePerson(p).data(), kPersonRecordSize);
    return bytes;
}

// Six people out of order, two of them omitted, one picked before.
const std::vector<Person> kPeople = {
    {"C1", "Moss", "Ann"},  {"C2", "Adams", "Bob", "Kent", "WA", "98032", "Y"},
    {"C3", "Zeller", "Cy"}, {"C4", "Brown", "Di", "Dover", "DE", "555", "N", 2},
    {"C5", "Adams", "Ed"},  {"C6", "Lee", "Flo", "Dover", "DE", "555", "Y"},
};

// A database, a history with a torn last record, and a report to replace.
void usualFolder(TestFiles& f) {
    // Record 1 is Moss, 2 Adams Bob, 3 Zeller, 4 Brown, 5 Adams Ed, 6 Lee, so sorting, deleting
    // and searching all have work to do.
    f.write("club.dat", records(kPeople));
    // The four bytes after one whole history record form a part-record, shorter than
    // kHistoryRecordSize.
    f.write("history.dat",
            std::string(HistoryRecord(testing::makePerson(kPeople[0]), "01-02-2026").data(),
                        kHistoryRecordSize) +
                "torn");
    f.write("listing.txt", "old listing\r\n");
}

// `files` is set before anything opens a file, so the state works on this folder's backend.
// splitDatabasePath reads databasePath, so it must come after it is set. totalRecords fills
// state.recordCount, which the Delete case reports.
AppState stateOn(TestFiles& f, std::int32_t currentRecord) {
    AppState state;
    state.files = &f.files();
    state.databasePath = f.file("club.dat");
    splitDatabasePath(state);
    state.currentRecord = currentRecord;
    totalRecords(state);
    return state;
}

// A failure's reason as the comparison takes it: Windows words its reasons
// itself, the memory backend as POSIX systems do.
std::string reasonOf(const FileError& error) {
#ifdef _WIN32
    // Only whether a reason is present is compared on Windows, because the platform's wording
    // cannot match the memory backend's.
    return error.reason().empty() ? "" : "(a reason)";
#else
    return error.reason();
#endif
}

// For example, changed with unconfirmed set gives "changed, unconfirmed", and neither gives
// "unchanged".
std::string note(const ChangeOutcome& outcome) {
    return std::string(outcome.changed ? "changed" : "unchanged") +
           (outcome.unconfirmed ? ", unconfirmed" : "");
}

// What a command is given and does; it adds what it returns to `notes`.
struct CommandCase {
    const char* name;
    // It receives the folder already filled by usualFolder and appends its results as text, so
    // results can be compared across backends.
    std::function<void(TestFiles&, std::vector<std::string>& notes)> run;
};

// These ticks are shared by the import and export cases.
const ExchangeTicks kNames = testing::ticksOf({1, 2, 11});

// Each case must leave at least one note, either its own or the failure runOn records.
const CommandCase kCommands[] = {
    {"pick",
     [](TestFiles& f, std::vector<std::string>& notes) {
         // The last value is the seed; fixing it at 42 makes both backends draw the same people.
         PickRequest request{f.file("club.dat"), f.file("history.dat"), 3, "12-12-2026", 42};
         request.files = &f.files();
         PersonRecord current;
         const PickOutcome outcome =
             runPick(request, current, [&](const std::string& line) { notes.push_back(line); });
         notes.push_back(std::to_string(outcome.picked) + " of " + std::to_string(outcome.total));
     }},
    {"pick until nobody is left",
     [](TestFiles& f, std::vector<std::string>& notes) {
         PickRequest request{f.file("club.dat"), f.file("history.dat"), 6, "12-12-2026", 7};
         request.files = &f.files();
         // With one pick per batch and all six asked for, the run goes on until the outcome's kind
         // says why it stopped; the kind is noted as its integer value.
         request.picksPerBatch = 1;
         PersonRecord current;
         const PickOutcome outcome =
             runPick(request, current, [&](const std::string& line) { notes.push_back(line); });
         notes.push_back(std::to_string(static_cast<int>(outcome.kind)));
     }},
    {"Delete",
     [](TestFiles& f, std::vector<std::string>& notes) {
         AppState state = stateOn(f, 2);
         notes.push_back(note(deleteRecord(state)));
         notes.push_back(std::to_string(state.recordCount));
     }},
    {"Delete while another copy holds its temporary file",
     [](TestFiles& f, std::vector<std::string>& notes) {
         // The lock is taken before deleteRecord runs, so Delete meets its temporary file already
         // held. ASSERT_TRUE ends the case early if the lock cannot be had.
         File other = f.files().open(f.file(kDeleteTempName), File::Mode::ReadWrite);
         ASSERT_TRUE(other.tryLock(File::LockKind::Exclusive));
         AppState state = stateOn(f, 2);
         notes.push_back(note(deleteRecord(state)));
     }},
    {"All Delete",
     [](TestFiles& f, std::vector<std::string>& notes) {
         AppState state = stateOn(f, 2);
         notes.push_back(note(deleteAll(state)));
     }},
    {"Alphabetize over a leftover",
     [](TestFiles& f, std::vector<std::string>& notes) {
         // A stale sort temporary file is already present, so both backends must treat the
         // leftover the same way.
         f.write(kSortTempName, "a leftover of a killed run");
         AppState state = stateOn(f, 1);
         notes.push_back(note(alphabetize(state)));
     }},
    {"Clear Omits",
     [](TestFiles& f, std::vector<std::string>& notes) {
         AppState state = stateOn(f, 1);
         notes.push_back(note(clearOmits(state)));
     }},
    {"Save Single and Multi-Save",
     [](TestFiles& f, std::vector<std::string>& notes) {
         AppState state = stateOn(f, 1);
         // Save Single adds the new person first; Multi-Save then writes 3 copies, and the written
         // count and final current record are noted.
         state.currentPerson = testing::makePerson({"C7", "New", "Gil"});
         saveSingle(state);
         notes.push_back(std::to_string(multiSave(state, 3, {}).written));
         notes.push_back(std::to_string(state.currentRecord));
     }},
    {"import and export",
     [](TestFiles& f, std::vector<std::string>& notes) {
         // Two quoted, comma-separated lines ending in CRLF, appended to the database before it is
         // exported to out.txt.
         f.write("in.txt", "\"Ng\",\"Hal\",\"C8\"\r\n\"Ode\",\"Ivy\",\"C9\"\r\n");
         const ImportOutcome in =
             importPeople({f.file("in.txt"), f.file("club.dat"), kNames, "12/12/26", &f.files()});
         notes.push_back(std::to_string(in.appended));
         const ExportOutcome out =
             exportPeople({f.file("club.dat"), f.file("out.txt"), kNames, &f.files()});
         notes.push_back(std::to_string(out.written));
     }},
    {"import from a file that is not there",
     [](TestFiles& f, std::vector<std::string>& notes) {
         const ImportOutcome in =
             importPeople({f.file("none.txt"), f.file("club.dat"), kNames, "12/12/26", &f.files()});
         // Only the reason is noted, because the failing path differs between the two folders. The
         // non-empty check on notes needs the import to stop here.
         if (in.stoppedBy) notes.push_back(reasonOf(*in.stoppedBy));
     }},
    {"export over the database itself",
     [](TestFiles& f, std::vector<std::string>&) {
         // This case adds no note itself, so the test passes only if exportPeople throws a
         // FileError that runOn turns into a note.
         exportPeople({f.file("club.dat"), f.file("club.dat"), kNames, &f.files()});
     }},
    {"listing, Locate and the history search",
     [](TestFiles& f, std::vector<std::string>& notes) {
         PersonRecord current;
         notes.push_back(std::to_string(
             writeListingReport(f.files(), f.file("listing.txt"), f.file("club.dat"), current)));
         for (const std::string& item :
              searchPeople(f.files(), f.file("club.dat"), "Adams", current))
             notes.push_back(item);
         const auto lines = searchHistory(f.files(), f.file("history.dat"), "", "");
         for (const std::string& line : lines.value()) notes.push_back(line);
     }},
    {"a folder chosen as the database",
     [](TestFiles& f, std::vector<std::string>& notes) {
         // A folder named sub sits where a database file would be; whether openDatabaseSource
         // accepts it is noted. Whatever newDatabaseSource does is seen in the snapshot, or as a
         // FileError.
         f.makeFolder("sub");
         AppState state = stateOn(f, 1);
         notes.push_back(openDatabaseSource(state, f.file("sub")) ? "opened" : "refused");
         newDatabaseSource(state, f.file("sub"));
     }},
};

// The files a command leaves and what it says, with the folder's path
// taken out of its failure.
struct Left {
    // Ordered by name, so two snapshots compare, and print, in the same order.
    std::map<std::string, std::string> files;
    std::vector<std::string> notes;
    bool operator==(const Left&) const = default;
};

// A fresh folder per run keeps one backend's results out of the other's.
Left runOn(Backend backend, const CommandCase& command) {
    TestFiles folder(backend);
    usualFolder(folder);
    Left run;
    try {
        command.run(folder, run.notes);
    } catch (const FileError& error) {
        // Only the file name is kept, since the folders' paths differ between backends.
        run.notes.push_back("failed to " + error.operation() + " " + fileNameOf(error.path()) +
                            ": " + reasonOf(error));
    }
    // The snapshot is taken after a failure too, so bytes written before the throw are compared as
    // well.
    run.files = folder.snapshot();
    return run;
}

// Lets gtest print a mismatch; it shows each file's size rather than its bytes.
std::ostream& operator<<(std::ostream& out, const Left& run) {
    for (const auto& [name, bytes] : run.files) out << name << " (" << bytes.size() << " bytes) ";
    for (const std::string& line : run.notes) out << "| " << line << ' ';
    return out;
}

TEST(MemoryFilesTest, CommandsLeaveWhatTheyLeaveOnTheSystem) {
    for (const CommandCase& command : kCommands) {
        SCOPED_TRACE(command.name);
        const Left system = runOn(Backend::System, command);
        const Left memory = runOn(Backend::Memory, command);
        // Any difference in bytes, file names or notes fails, with the command's name from
        // SCOPED_TRACE.
        EXPECT_EQ(memory, system);
        EXPECT_FALSE(system.notes.empty());
    }
}

// A view keeps the bytes it was made over, whatever happens to the file.
TEST(MemoryFilesTest, AViewOutlivesChangesOfLengthAndTheFile) {
    // The view is mapped over the six bytes that were there.
    MemoryFiles files;
    files.put("/a.dat", "abcdef");
    File file = files.open("/a.dat", File::Mode::ReadWrite);
    const FileView view = FileView::map(file);
    file.writeAt(0, "X", 1);
    EXPECT_EQ(std::string(view.data(), view.size()), "Xbcdef");  // follows writes in place
    // Growth past the mapped length, a cut, closing and removing the file must all leave the
    // view's six bytes unchanged.
    file.writeAt(6, std::string(4096, 'y').data(), 4096);
    file.cutBack(2);
    file.close();
    files.removeFile("/a.dat");
    EXPECT_EQ(std::string(view.data(), view.size()), "Xbcdef");
}

TEST(MemoryFilesTest, ModesAsOnDisk) {
    MemoryFiles files;
    // Read and ReadWriteExisting fail on a missing file, and an empty path fails in any mode.
    EXPECT_THROW(files.open("/missing.dat", File::Mode::Read), FileError);
    EXPECT_THROW(files.open("/missing.dat", File::Mode::ReadWriteExisting), FileError);
    EXPECT_THROW(files.open("", File::Mode::ReadWrite), FileError);
    // ReadOrCreate makes an empty file, but the handle stays read-only: writing and taking an
    // exclusive lock both throw.
    File reader = files.open("/made.dat", File::Mode::ReadOrCreate);
    EXPECT_EQ(files.contents("/made.dat"), "");
    EXPECT_THROW(reader.writeAt(0, "x", 1), FileError);
    EXPECT_THROW(reader.tryLock(File::LockKind::Exclusive), FileError);
    files.put("/made.dat", "old");
    EXPECT_EQ(files.open("/made.dat", File::Mode::ReadWrite).size(), 3u);
    // Replace empties an existing file.
    files.open("/made.dat", File::Mode::Replace);
    EXPECT_EQ(files.contents("/made.dat"), "");
    try {
        // CreateNew on an existing file must throw with the reason File::kExistsReason, matched
        // exactly.
        files.open("/made.dat", File::Mode::CreateNew);
        ADD_FAILURE() << "made an existing file anew";
    } catch (const FileError& error) {
        EXPECT_EQ(error.reason(), File::kExistsReason);
    }
    // A relative name resolves against the memory backend's root "/".
    EXPECT_EQ(files.absolutePath("x.dat"), joinPath("/", "x.dat"));
}

}  // namespace
}  // namespace raffolo
