// The fault loop over every command that writes, besides saving: pick,
// Delete, All Delete, Clear Omits, Alphabetize, import, export, the three
// reports and choosing a database.

#include <gtest/gtest.h>

#include "exchange/exportpeople.h"
#include "exchange/importpeople.h"
#include "faultloop.h"
#include "pick/randompick.h"
#include "reports/listingreport.h"
#include "reports/listreport.h"
#include "store/alphabetize.h"
#include "store/clearomits.h"
#include "store/databasesource.h"
#include "store/deleterecords.h"
#include "store/historyrecord.h"
#include "store/recordfile.h"

namespace raffolo {
namespace {

using testing::FaultLoopCase;
using testing::TempFolder;

// A person whose every field tells it from the others.
PersonRecord person(const std::string& lastName, bool omitted = false) {
    PersonRecord p;
    for (int field = 0; field < kPersonTextFieldCount; ++field)
        p.setField(static_cast<PersonField>(field), lastName + "-" + std::to_string(field));
    p.setField(PersonField::LastName, lastName);
    p.setField(PersonField::Omit, omitted ? "Y" : "N");
    p.setTimesPicked(static_cast<std::int32_t>(lastName.size()));
    return p;
}

// Five people out of order, two omitted.
std::string fivePeople() {
    std::string bytes;
    int i = 0;
    for (const char* name : {"Moss", "Adams", "Zeller", "Brown", "Adams"}) {
        bytes.append(person(name, i % 2 == 1).data(), kPersonRecordSize);
        ++i;
    }
    return bytes;
}

std::string twoPicks() {
    std::string bytes;
    for (const char* name : {"Early", "Earlier"})
        bytes.append(HistoryRecord(person(name), "01-02-2026").data(), kHistoryRecordSize);
    return bytes;
}

// The usual folder: a database, a history, and reports from an earlier run.
void usualFolder(const TempFolder& f) {
    f.write("club.dat", fivePeople());
    f.write("history.dat", twoPicks());
    f.write("results.txt", "old results\r\n");
    f.write("listing.txt", "old listing\r\n");
    f.write("out.txt", "\"old\"\r\n");
}

AppState stateFor(const TempFolder& f, FileSystem& files, std::int32_t currentRecord = 1) {
    AppState state;
    state.files = &files;
    state.databasePath = f.file("club.dat");
    splitDatabasePath(state);
    state.currentRecord = currentRecord;
    return state;
}

// Every record of `now` is that record of `before` or of `complete`: what
// a run of in-place record writes that stopped part-way leaves.
bool recordsFromEither(const std::string& before, const std::string& complete,
                       const std::string& now) {
    if (now.size() != before.size() || now.size() != complete.size()) return false;
    for (std::size_t at = 0; at < now.size(); at += kPersonRecordSize) {
        const std::size_t n = std::min(kPersonRecordSize, now.size() - at);
        if (now.compare(at, n, before, at, n) != 0 && now.compare(at, n, complete, at, n) != 0)
            return false;
    }
    return true;
}

void loop(FaultLoopCase command) {
    const std::string name = command.name;
    testing::reportFigures(name, testing::runFaultLoop(std::move(command)));
}

TEST(FaultLoopTest, PickKeepsEachPickWhole) {
    // Picks already made stay on file; each is a history record appended
    // and a person written back, both whole.
    loop({"Pick of 3",
          usualFolder,
          [](const TempFolder& f, FileSystem& files) -> std::optional<FileError> {
              PersonRecord current;
              PickRequest request{f.file("club.dat"), f.file("history.dat"), 3, "12-12-2026", 42};
              request.files = &files;
              runPick(request, current, [](const std::string&) {});
              return std::nullopt;
          },
          [](const std::string& file, const std::string& before, const std::string& complete,
             const std::string& now) {
              if (file == "history.dat")
                  return testing::isPrefixOfAppends(before, complete, now, kHistoryRecordSize);
              return file == "club.dat" && recordsFromEither(before, complete, now);
          },
          {}});
}

TEST(FaultLoopTest, DeleteIsOldOrNew) {
    loop({"Delete",
          usualFolder,
          [](const TempFolder& f, FileSystem& files) -> std::optional<FileError> {
              AppState state = stateFor(f, files, 3);
              return deleteRecord(state).unconfirmed;
          },
          {},
          {}});
}

TEST(FaultLoopTest, AllDeleteIsOldOrEmpty) {
    loop({"All Delete",
          usualFolder,
          [](const TempFolder& f, FileSystem& files) -> std::optional<FileError> {
              AppState state = stateFor(f, files);
              return deleteAll(state).unconfirmed;
          },
          {},
          {}});
}

TEST(FaultLoopTest, ClearOmitsIsOldOrNew) {
    loop({"Clear Omits",
          usualFolder,
          [](const TempFolder& f, FileSystem& files) -> std::optional<FileError> {
              AppState state = stateFor(f, files);
              return clearOmits(state).unconfirmed;
          },
          {},
          {}});
}

TEST(FaultLoopTest, AlphabetizeIsOldOrNew) {
    loop({"Alphabetize",
          [](const TempFolder& f) {
              usualFolder(f);
              f.write("tempdb.dat", "a leftover of a killed run");
          },
          [](const TempFolder& f, FileSystem& files) -> std::optional<FileError> {
              AppState state = stateFor(f, files);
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
          [](const TempFolder& f) {
              std::string bytes;
              for (int i = 0; i < 300; ++i)
                  bytes.append(person("P" + std::to_string(i), i % 17 == 3).data(),
                               kPersonRecordSize);
              f.write("club.dat", bytes);
          },
          [](const TempFolder& f, FileSystem& files) -> std::optional<FileError> {
              AppState state = stateFor(f, files);
              return clearOmits(state).unconfirmed;
          },
          {},
          {}});
}

ExchangeTicks namesTicked() {
    ExchangeTicks ticks{};
    ticks[0] = ticks[1] = ticks[10] = true;  // Last Name, First Name, Code
    return ticks;
}

TEST(FaultLoopTest, ImportAppendsWholePeopleOnly) {
    loop({"Import",
          [](const TempFolder& f) {
              usualFolder(f);
              std::string lines;
              for (int i = 0; i < 7; ++i)
                  lines += "\"Last" + std::to_string(i) + "\",\"First\",\"C" + std::to_string(i) +
                           "\"\r\n";
              f.write("in.txt", lines);
          },
          [](const TempFolder& f, FileSystem& files) -> std::optional<FileError> {
              const ImportOutcome outcome = importPeople(
                  {f.file("in.txt"), f.file("club.dat"), namesTicked(), "12/12/2026", &files});
              return outcome.failure;
          },
          [](const std::string& file, const std::string& before, const std::string& complete,
             const std::string& now) {
              return file == "club.dat" &&
                     testing::isPrefixOfAppends(before, complete, now, kPersonRecordSize);
          },
          {}});
}

TEST(FaultLoopTest, ImportOfManyBatchesAppendsWholeBatchesOnly) {
    loop({"Import (3 batches)",
          [](const TempFolder& f) {
              usualFolder(f);
              std::string lines;
              for (int i = 0; i < 2 * kImportBatchRecords + 100; ++i)
                  lines += "\"L" + std::to_string(i) + "\",\"F\",\"C\"\r\n";
              f.write("in.txt", lines);
          },
          [](const TempFolder& f, FileSystem& files) -> std::optional<FileError> {
              const ImportOutcome outcome =
                  importPeople({f.file("in.txt"), f.file("club.dat"), namesTicked(), "x", &files});
              if (outcome.failure) {
                  // The message's count matches the people on file.
                  EXPECT_EQ(f.size("club.dat"), (5 + outcome.appended) * kPersonRecordSize);
              }
              return outcome.failure;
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
          [](const TempFolder& f, FileSystem& files) -> std::optional<FileError> {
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
    return file == "results.txt" || file == "listing.txt";
}

TEST(FaultLoopTest, ReportsReportFailuresAndTouchNoRecords) {
    const std::vector<std::string> lines = {"Moss, line one", "Adams, line two"};
    loop({"Print Results",
          usualFolder,
          [&](const TempFolder& f, FileSystem& files) -> std::optional<FileError> {
              writeResultsReport(files, f.file("results.txt"), "12-12-2026", lines);
              return std::nullopt;
          },
          reportMayBePartial,
          {}});
    loop({"Print History",
          usualFolder,
          [&](const TempFolder& f, FileSystem& files) -> std::optional<FileError> {
              writeHistoryReport(files, f.file("results.txt"), lines);
              return std::nullopt;
          },
          reportMayBePartial,
          {}});
    loop({"Print Listing",
          usualFolder,
          [](const TempFolder& f, FileSystem& files) -> std::optional<FileError> {
              PersonRecord current;
              writeListingReport(files, f.file("listing.txt"), f.file("club.dat"), current);
              return std::nullopt;
          },
          reportMayBePartial,
          {}});
}

TEST(FaultLoopTest, ChoosingADatabaseKeepsThePreviousOneOnFailure) {
    loop({"Database source: New",
          usualFolder,
          [](const TempFolder& f, FileSystem& files) -> std::optional<FileError> {
              AppState state = stateFor(f, files);
              try {
                  newDatabaseSource(state, f.file("fresh.dat"));
              } catch (const FileError&) {
                  EXPECT_EQ(state.databasePath, f.file("club.dat"));
                  throw;
              }
              EXPECT_EQ(state.databasePath, f.file("fresh.dat"));
              return std::nullopt;
          },
          {},
          {}});
    loop({"Database source: Database",
          usualFolder,
          [](const TempFolder& f, FileSystem& files) -> std::optional<FileError> {
              AppState state = stateFor(f, files, 0);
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
