// The fault loop over every command that writes, besides saving: pick,
// Delete, All Delete, Clear Omits, Alphabetize, import, export, the three
// reports and choosing a database.

#include <gtest/gtest.h>

#include "exchange/exportpeople.h"
#include "exchange/importpeople.h"
#include "faultloop.h"
#include "peoplefixture.h"
#include "pick/randompick.h"
#include "reports/listingreport.h"
#include "reports/listreport.h"
#include "commands/alphabetize.h"
#include "commands/clearomits.h"
#include "commands/databasesource.h"
#include "commands/deleterecords.h"
#include "records/historyrecord.h"
#include "records/recordfile.h"

namespace raffolo {
namespace {

using testing::FaultLoopCase;
using testing::fullPerson;
using testing::stateFor;
using testing::TestFiles;

// Five people out of order, two omitted.
std::string fivePeople() {
    std::string bytes;
    int i = 0;
    for (const char* name : {"Moss", "Adams", "Zeller", "Brown", "Adams"}) {
        // Indexes 1 and 3, the first Adams and Brown, get "Y" and the rest get "N", which gives
        // the two omitted people. Adams appears twice, so Alphabetize meets equal names. Each
        // person adds exactly kPersonRecordSize bytes, five records in all.
        bytes.append(fullPerson(name, i % 2 == 1 ? "Y" : "N").data(), kPersonRecordSize);
        ++i;
    }
    return bytes;
}

// Two whole history records with the same date string, so history.dat starts non-empty and a pick
// appends after existing records.
std::string twoPicks() {
    std::string bytes;
    for (const char* name : {"Early", "Earlier"})
        bytes.append(HistoryRecord(fullPerson(name), "01-02-2026").data(), kHistoryRecordSize);
    return bytes;
}

// The usual folder: a database, a history, and reports from an earlier run.
void usualFolder(TestFiles& f) {
    f.write("club.dat", fivePeople());
    f.write("history.dat", twoPicks());
    f.write("results.txt", "old results\r\n");
    f.write("listing.txt", "old listing\r\n");
    // Each report file and the export target already exist with old content, so these commands
    // replace files rather than create them.
    f.write("out.txt", "\"old\"\r\n");
}

// Every record of `now` is that record of `before` or of `complete`: what
// a run of in-place record writes that stopped part-way leaves.
bool recordsFromEither(const std::string& before, const std::string& complete,
                       const std::string& now) {
    // A part-way run of in-place writes never changes a file's length, so any size difference
    // among the three returns false at once.
    if (now.size() != before.size() || now.size() != complete.size()) return false;
    for (std::size_t at = 0; at < now.size(); at += kPersonRecordSize) {
        // n is shorter than a record only on the last step, when the size is not a multiple of the
        // record size, so the compare never reaches past the end.
        const std::size_t n = std::min(kPersonRecordSize, now.size() - at);
        // A record that matches neither side is torn inside itself. For example, with five
        // records, now equal to complete for the first two and to before for the last three
        // returns true.
        if (now.compare(at, n, before, at, n) != 0 && now.compare(at, n, complete, at, n) != 0)
            return false;
    }
    return true;
}

void loop(FaultLoopCase command) {
    // name is copied before command is moved into runFaultLoop. The order in which the two
    // arguments are evaluated is unspecified, so reading command.name in the same call could see a
    // moved-from object.
    const std::string name = command.name;
    testing::reportFigures(name, testing::runFaultLoop(std::move(command)));
}

TEST(FaultLoopTest, PickKeepsEachPickWhole) {
    // Picks already made stay on file; each is a history record appended
    // and a person written back, both whole.
    loop({"Pick of 3",
          usualFolder,
          [](TestFiles& f, FileSystem& files) -> std::optional<FileError> {
              PersonRecord current;
              // The request names club.dat and history.dat and a count of 3, matching the case
              // name.
              PickRequest request{f.file("club.dat"), f.file("history.dat"), 3, "12-12-2026", 42};
              request.files = &files;
              // current is passed to runPick and not read afterwards, and the empty callback drops
              // every string it is given. The outcome of the pick is not inspected, only the files
              // it leaves.
              runPick(request, current, [](const std::string&) {});
              return std::nullopt;
          },
          [](const std::string& file, const std::string& before, const std::string& complete,
             const std::string& now) {
              // history.dat may hold its old records followed by any number of the appended
              // history records, each one whole.
              if (file == "history.dat")
                  return testing::isPrefixOfAppends(before, complete, now, kHistoryRecordSize);
              // club.dat is judged record by record; any other file name returns false.
              return file == "club.dat" && recordsFromEither(before, complete, now);
          },
          {}});
}

TEST(FaultLoopTest, DeleteIsOldOrNew) {
    loop({"Delete",
          usualFolder,
          [](TestFiles& f, FileSystem& files) -> std::optional<FileError> {
              // Delete alone passes 3 as stateFor's second argument.
              AppState state = stateFor(f.file("club.dat"), 3);
              // Pointing state.files at the loop's FileSystem makes every file call of the command
              // go through it.
              state.files = &files;
              // Only the unconfirmed error goes back to the loop. The checker is left as {}, so no
              // custom rule of what may change is given.
              return deleteRecord(state).unconfirmed;
          },
          {},
          {}});
}

TEST(FaultLoopTest, AllDeleteIsOldOrEmpty) {
    loop({"All Delete",
          usualFolder,
          [](TestFiles& f, FileSystem& files) -> std::optional<FileError> {
              AppState state = stateFor(f.file("club.dat"));
              state.files = &files;
              return deleteAll(state).unconfirmed;
          },
          {},
          {}});
}

TEST(FaultLoopTest, ClearOmitsIsOldOrNew) {
    loop({"Clear Omits",
          usualFolder,
          [](TestFiles& f, FileSystem& files) -> std::optional<FileError> {
              AppState state = stateFor(f.file("club.dat"));
              state.files = &files;
              return clearOmits(state).unconfirmed;
          },
          {},
          {}});
}

TEST(FaultLoopTest, AlphabetizeIsOldOrNew) {
    loop({"Alphabetize",
          [](TestFiles& f) {
              usualFolder(f);
              // A stale tempdb.dat is already there, so Alphabetize has to deal with an existing
              // temporary name before it writes its own.
              f.write("tempdb.dat", "a leftover of a killed run");
          },
          [](TestFiles& f, FileSystem& files) -> std::optional<FileError> {
              AppState state = stateFor(f.file("club.dat"));
              state.files = &files;
              return alphabetize(state).unconfirmed;
          },
          {},
          {}});
}

TEST(FaultLoopTest, ClearOmitsOverManyRunsIsOldOrNew) {
    // Omitted people every 17 records: the marks lie on pages apart, each
    // rewritten by a write of its own, so a failure can come after some
    // were written.
    loop({"Clear Omits (many writes)",
          [](TestFiles& f) {
              std::string bytes;
              // Records 3, 20, 37 and so on up to 292 get "Y": 18 omitted people among 300.
              for (int i = 0; i < 300; ++i)
                  bytes.append(fullPerson("P" + std::to_string(i), i % 17 == 3 ? "Y" : "N").data(),
                               kPersonRecordSize);
              f.write("club.dat", bytes);
          },
          [](TestFiles& f, FileSystem& files) -> std::optional<FileError> {
              AppState state = stateFor(f.file("club.dat"));
              state.files = &files;
              return clearOmits(state).unconfirmed;
          },
          {},
          {}});
}

ExchangeTicks namesTicked() {
    ExchangeTicks ticks{};
    // Every other tick stays false from the value-initialized ExchangeTicks{}.
    ticks[0] = ticks[1] = ticks[10] = true;  // Last Name, First Name, Code
    return ticks;
}

TEST(FaultLoopTest, ImportAppendsWholePeopleOnly) {
    loop({"Import",
          [](TestFiles& f) {
              usualFolder(f);
              std::string lines;
              for (int i = 0; i < 7; ++i)
                  lines += "\"Last" + std::to_string(i) + "\",\"First\",\"C" + std::to_string(i) +
                           "\"\r\n";
              f.write("in.txt", lines);
          },
          [](TestFiles& f, FileSystem& files) -> std::optional<FileError> {
              const ImportOutcome outcome = importPeople(
                  {f.file("in.txt"), f.file("club.dat"), namesTicked(), "12/12/2026", &files});
              // stoppedBy is the error that halted the import, if any, and it is what the loop
              // receives.
              return outcome.stoppedBy;
          },
          [](const std::string& file, const std::string& before, const std::string& complete,
             const std::string& now) {
              // Only club.dat may change, and only by whole person records appended after the five
              // already there.
              return file == "club.dat" &&
                     testing::isPrefixOfAppends(before, complete, now, kPersonRecordSize);
          },
          {}});
}

TEST(FaultLoopTest, ImportOfManyBatchesAppendsWholeBatchesOnly) {
    loop({"Import (3 batches)",
          [](TestFiles& f) {
              usualFolder(f);
              std::string lines;
              // Two full batches plus 100 lines makes three batches with a short last one, so a
              // failure can land between batches.
              for (int i = 0; i < 2 * kImportBatchRecords + 100; ++i)
                  lines += "\"L" + std::to_string(i) + "\",\"F\",\"C\"\r\n";
              f.write("in.txt", lines);
          },
          [](TestFiles& f, FileSystem& files) -> std::optional<FileError> {
              const ImportOutcome outcome =
                  importPeople({f.file("in.txt"), f.file("club.dat"), namesTicked(), "x", &files});
              if (outcome.stoppedBy) {
                  // The message's count matches the people on file.
                  EXPECT_EQ(f.size("club.dat"), (5 + outcome.appended) * kPersonRecordSize);
              }
              return outcome.stoppedBy;
          },
          [](const std::string& file, const std::string& before, const std::string& complete,
             const std::string& now) {
              return file == "club.dat" &&
                     testing::isPrefixOfAppends(before, complete, now, kPersonRecordSize);
          },
          {}});
}

TEST(FaultLoopTest, ExportIsOldOrNew) {
    loop({"Export",
          usualFolder,
          [](TestFiles& f, FileSystem& files) -> std::optional<FileError> {
              // exportPeople's result is ignored and nullopt is returned, so this action reports
              // no error of its own.
              exportPeople({f.file("club.dat"), f.file("out.txt"), namesTicked(), &files});
              return std::nullopt;
          },
          {},
          {}});
}

// A report is written again on every print; a failed one may be left part
// written (the failure is reported), but the records never change.
bool reportMayBePartial(const std::string& file, const std::string&, const std::string&,
                        const std::string&) {
    // Returns true for the two report files whatever their contents, and false for every other
    // file.
    return file == "results.txt" || file == "listing.txt";
}

TEST(FaultLoopTest, ReportsReportFailuresAndTouchNoRecords) {
    // The lambdas capture lines by reference; each loop call finishes before the test returns, so
    // lines outlives them.
    const std::vector<std::string> lines = {"Moss, line one", "Adams, line two"};
    loop({"Print Results",
          usualFolder,
          [&](TestFiles& f, FileSystem& files) -> std::optional<FileError> {
              writeResultsReport(files, f.file("results.txt"), "12-12-2026", lines);
              return std::nullopt;
          },
          reportMayBePartial,
          {}});
    loop({"Print History",
          usualFolder,
          [&](TestFiles& f, FileSystem& files) -> std::optional<FileError> {
              // The history report also goes to results.txt, which reportMayBePartial covers.
              writeHistoryReport(files, f.file("results.txt"), lines);
              return std::nullopt;
          },
          reportMayBePartial,
          {}});
    loop({"Print Listing",
          usualFolder,
          [](TestFiles& f, FileSystem& files) -> std::optional<FileError> {
              PersonRecord current;
              // The listing reads club.dat and rewrites listing.txt; club.dat falls under the rule
              // that records never change.
              writeListingReport(files, f.file("listing.txt"), f.file("club.dat"), current);
              return std::nullopt;
          },
          reportMayBePartial,
          {}});
}

TEST(FaultLoopTest, ChoosingADatabaseKeepsThePreviousOneOnFailure) {
    loop({"Database source: New",
          usualFolder,
          [](TestFiles& f, FileSystem& files) -> std::optional<FileError> {
              AppState state = stateFor(f.file("club.dat"));
              state.files = &files;
              try {
                  // On a FileError the state must still name club.dat, and the error is rethrown
                  // so the loop still sees it.
                  newDatabaseSource(state, f.file("fresh.dat"));
              } catch (const FileError&) {
                  EXPECT_EQ(state.databasePath, f.file("club.dat"));
                  throw;
              }
              // On success the state has switched to fresh.dat.
              EXPECT_EQ(state.databasePath, f.file("fresh.dat"));
              return std::nullopt;
          },
          {},
          {}});
    loop({"Database source: Database",
          usualFolder,
          [](TestFiles& f, FileSystem& files) -> std::optional<FileError> {
              AppState state = stateFor(f.file("club.dat"), 0);
              state.files = &files;
              // openDatabaseSource reports failure by returning false, so the action builds a
              // FileError itself to tell the loop. currentRecord must stay 0 on failure and become
              // 1 on success.
              if (!openDatabaseSource(state, f.file("club.dat"))) {
                  EXPECT_EQ(state.currentRecord, 0);
                  return FileError("open", f.file("club.dat"), "refused");
              }
              EXPECT_EQ(state.currentRecord, 1);
              return std::nullopt;
          },
          {},
          {}});
}

}  // namespace
}  // namespace raffolo
