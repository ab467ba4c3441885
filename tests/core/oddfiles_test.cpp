// Files of odd shapes: a people file whose length is no multiple of 520, a
// history no multiple of 106, a file that is a folder, a file that vanished
// between commands. Each command either keeps the record arithmetic without
// touching what is there, or reports a FileError naming the file; none shows
// a part-record as a person.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "exchange/exportpeople.h"
#include "exchange/importpeople.h"
#include "peoplefixture.h"
#include "pick/randompick.h"
#include "reports/listingreport.h"
#include "commands/alphabetize.h"
#include "commands/clearomits.h"
#include "commands/deleterecords.h"
#include "records/historyrecord.h"
#include "commands/locate.h"
#include "records/recordfile.h"
#include "commands/saving.h"
#include "tempfolder.h"

namespace raffolo {
namespace {

using testing::fullPeople;
using testing::fullPerson;
using testing::stateFor;
using testing::TempFolder;

// The person in the boxes when a command runs.
const PersonRecord kNewcomer = fullPerson("Newcomer");

ExchangeTicks lastNameOnly() {
    ExchangeTicks ticks{};
    ticks[0] = true;
    return ticks;
}

// Two whole people and the first 400 bytes of a third ("Torn"): the record
// count rounds to 3, but only 2 records are whole.
const std::string kTornPeople = fullPeople({"Zeta", "Alpha", "Torn"}).substr(0, 2 * 520 + 400);

TEST(OddFilesTest, TornPeopleFileIsNeverReadAsAPerson) {
    TempFolder f;
    f.write("club.dat", kTornPeople);
    RecordFile file = openPeople(systemFiles(), f.file("club.dat"), File::Mode::Read);
    EXPECT_EQ(file.recordCount(), 3);
    EXPECT_EQ(file.wholeRecords(), 2);
    EXPECT_THROW(readPerson(file, 3), FileError);
    file.close();

    // The pick draws from whole records only: asking for 3 is too many, and
    // picks of 2 never take the part-record.
    for (std::uint64_t seed = 1; seed <= 5; ++seed) {
        f.write("club.dat", kTornPeople);
        PersonRecord current;
        std::vector<std::string> lines;
        const auto sink = [&](const std::string& line) { lines.push_back(line); };
        EXPECT_EQ(runPick({f.file("club.dat"), f.file("history.dat"), 3, "12-12-2026", seed},
                          current, sink)
                      .kind,
                  PickOutcome::Kind::TooMany);
        runPick({f.file("club.dat"), f.file("history.dat"), 2, "12-12-2026", seed}, current, sink);
        ASSERT_EQ(lines.size(), 2u);
        for (const std::string& line : lines) EXPECT_EQ(line.find("Torn"), std::string::npos);
        EXPECT_EQ(f.read("club.dat").substr(2 * 520), kTornPeople.substr(2 * 520))
            << "the part-record was touched";
    }

    // Locate, the listing and the export see the two whole people only.
    PersonRecord current;
    EXPECT_EQ(searchPeople(systemFiles(), f.file("club.dat"), "", current).size(), 2u);
    EXPECT_EQ(writeListingReport(systemFiles(), f.file("listing.txt"), f.file("club.dat"), current),
              2);
    EXPECT_EQ(exportPeople({f.file("club.dat"), f.file("out.txt"), lastNameOnly()}).written, 2);
}

TEST(OddFilesTest, WritingCommandsKeepTheRecordArithmeticOnATornFile) {
    struct Case {
        const char* what;
        std::function<void(const TempFolder&)> run;
        std::function<void(const std::string& after)> check;
    };
    const std::string whole = kTornPeople.substr(0, 2 * 520);
    const std::string tail = kTornPeople.substr(2 * 520);
    const Case cases[] = {
        // An append takes the place of the part-record a killed write left:
        // kept in front of it, the part-record would be completed with zeros
        // into a person nobody entered.
        {"Save Single writes over the part-record",
         [](const TempFolder& f) {
             AppState s = stateFor(f.file("club.dat"), 1, kNewcomer);
             saveSingle(s);
             EXPECT_EQ(s.currentRecord, 3);
         },
         [&](const std::string& after) {
             EXPECT_EQ(after, whole + std::string(kNewcomer.data(), 520));
         }},
        {"Multi-Save writes its first copy over the part-record",
         [](const TempFolder& f) {
             AppState s = stateFor(f.file("club.dat"), 1, kNewcomer);
             EXPECT_EQ(multiSave(s, 2, {}).written, 2);
             EXPECT_EQ(s.currentRecord, 4);
         },
         [&](const std::string& after) {
             EXPECT_EQ(after, whole + std::string(kNewcomer.data(), 520) +
                                  std::string(kNewcomer.data(), 520));
         }},
        {"Delete closes the gap and keeps the part-record at the end",
         [](const TempFolder& f) {
             AppState s = stateFor(f.file("club.dat"), 1, kNewcomer);
             deleteRecord(s);
         },
         [&](const std::string& after) { EXPECT_EQ(after, whole.substr(520) + tail); }},
        {"Alphabetize sorts the whole records and keeps the part-record last",
         [](const TempFolder& f) {
             AppState s = stateFor(f.file("club.dat"), 1, kNewcomer);
             alphabetize(s);
         },
         [&](const std::string& after) {
             EXPECT_EQ(after, whole.substr(520, 520) + whole.substr(0, 520) + tail);
         }},
        {"Clear Omits changes whole records only",
         [](const TempFolder& f) {
             std::string bytes = kTornPeople;
             bytes[kOmitField.offset] = 'Y';
             f.write("club.dat", bytes);
             AppState s = stateFor(f.file("club.dat"), 1, kNewcomer);
             clearOmits(s);
         },
         [&](const std::string& after) {
             // Record 1 is "N" again; the part-record is left as it was.
             EXPECT_EQ(after, kTornPeople);
         }},
        {"Import writes its first person over the part-record",
         [](const TempFolder& f) {
             f.write("in.txt", "\"Imported\"\r\n");
             EXPECT_TRUE(importPeople({f.file("in.txt"), f.file("club.dat"), lastNameOnly(), "x"})
                             .succeeded());
         },
         [&](const std::string& after) {
             ASSERT_EQ(after.size(), 3u * 520);
             EXPECT_EQ(after.substr(0, whole.size()), whole);
             EXPECT_EQ(after.substr(2 * 520 + 16, 8), "Imported");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder f;
        f.write("club.dat", kTornPeople);
        c.run(f);
        c.check(f.read("club.dat"));
        for (const auto& entry : std::filesystem::directory_iterator(f.path()))
            EXPECT_TRUE(entry.path().extension() != ".tmp" &&
                        entry.path().filename() != "temp2.dat" &&
                        entry.path().filename() != "tempdb.dat")
                << "left behind: " << entry.path();
    }
}

TEST(OddFilesTest, TornHistoryIsListedWholeAndAppendedAfterItsWholeRecords) {
    TempFolder f;
    std::string history;
    for (const char* name : {"One", "Two", "Three"})
        history.append(HistoryRecord(fullPerson(name), "01-01-2026").data(), kHistoryRecordSize);
    history.resize(2 * kHistoryRecordSize + 70);  // a torn third pick
    f.write("history.dat", history);

    const std::vector<HistoryRecord> listed = readHistory(systemFiles(), f.file("history.dat"));
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[1].lastName().substr(0, 3), "Two");

    // A pick goes after the whole records, over the torn one.
    f.write("club.dat", fullPeople({"Four"}));
    PersonRecord current;
    runPick({f.file("club.dat"), f.file("history.dat"), 1, "12-12-2026", 1}, current,
            [](const std::string&) {});
    const HistoryRecord next(fullPerson("Four"), "12-12-2026");
    const std::string after = f.read("history.dat");
    EXPECT_EQ(after.size() % kHistoryRecordSize, 0u);
    EXPECT_EQ(after.substr(0, 2 * kHistoryRecordSize), history.substr(0, 2 * kHistoryRecordSize));
    EXPECT_EQ(after.substr(after.size() - kHistoryRecordSize),
              std::string(next.data(), kHistoryRecordSize));
    EXPECT_EQ(readHistory(systemFiles(), f.file("history.dat")).size(), 3u);
}

// Runs `work`; it must throw a FileError naming `path`.
void expectErrorNaming(const std::function<void()>& work, const std::string& path,
                       const char* what) {
    SCOPED_TRACE(what);
    try {
        work();
        ADD_FAILURE() << "no FileError";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
}

TEST(OddFilesTest, AFolderInPlaceOfAFileIsAFileErrorForEveryCommand) {
    TempFolder f;
    std::filesystem::create_directory(f.path() / "club.dat");
    const std::string path = f.file("club.dat");
    f.write("in.txt", "\"Imported\"\r\n");
    AppState s = stateFor(f.file("club.dat"), 1, kNewcomer);
    expectErrorNaming([&] { totalRecords(s); }, path, "count");
    expectErrorNaming([&] { saveSingle(s); }, path, "Save Single");
    expectErrorNaming([&] { multiSave(s, 3, {}); }, path, "Multi-Save");
    expectErrorNaming([&] { deleteRecord(s); }, path, "Delete");
    expectErrorNaming([&] { clearOmits(s); }, path, "Clear Omits");
    expectErrorNaming([&] { alphabetize(s); }, path, "Alphabetize");
    expectErrorNaming(
        [&] {
            PersonRecord lastRead;
            searchPeople(systemFiles(), path, "A", lastRead);
        },
        path, "Locate");
    const ImportOutcome imported = importPeople({f.file("in.txt"), path, lastNameOnly(), "x"});
    ASSERT_FALSE(imported.succeeded());
    EXPECT_EQ(imported.stoppedBy->path(), path);

    // A folder as the history, a report or an export target.
    f.write("people.dat", fullPeople({"Alpha", "Beta"}));
    std::filesystem::create_directory(f.path() / "history.dat");
    std::filesystem::create_directory(f.path() / "listing.txt");
    std::filesystem::create_directory(f.path() / "out.txt");
    PersonRecord current;
    expectErrorNaming(
        [&] {
            runPick({f.file("people.dat"), f.file("history.dat"), 1, "12-12-2026", 1}, current,
                    [](const std::string&) {});
        },
        f.file("history.dat"), "pick");
    EXPECT_EQ(f.read("people.dat"), fullPeople({"Alpha", "Beta"})) << "the pick changed a record";
    expectErrorNaming([&] { readHistory(systemFiles(), f.file("history.dat")); },
                      f.file("history.dat"), "history");
    expectErrorNaming(
        [&] {
            writeListingReport(systemFiles(), f.file("listing.txt"), f.file("people.dat"), current);
        },
        f.file("listing.txt"), "listing");
    expectErrorNaming(
        [&] {
            exportPeople({f.file("people.dat"), f.file("out.txt"), lastNameOnly()});
        },
        f.file("out.txt"), "export");
    EXPECT_TRUE(std::filesystem::is_directory(f.path() / "out.txt"));
}

TEST(OddFilesTest, ADatabaseThatVanishedBetweenCommands) {
    TempFolder f;
    f.write("club.dat", fullPeople({"Alpha", "Beta", "Gamma"}));
    AppState s = stateFor(f.file("club.dat"), 3, kNewcomer);
    totalRecords(s);
    ASSERT_EQ(s.recordCount, 3);
    std::filesystem::remove(f.path() / "club.dat");

    // Reading commands report the missing file; none shows a stale person.
    expectErrorNaming(
        [&] { readPerson(openPeople(systemFiles(), s.databasePath, File::Mode::Read), 3); },
        s.databasePath, "browse");
    EXPECT_FALSE(recordExists(systemFiles(), s.databasePath, 3));
    expectErrorNaming([&] { deleteRecord(s); }, s.databasePath, "Delete");
    EXPECT_FALSE(f.exists("club.dat")) << "Delete created the database";
    PersonRecord current;
    expectErrorNaming(
        [&] {
            exportPeople({s.databasePath, f.file("out.txt"), lastNameOnly()});
        },
        s.databasePath, "export");
    EXPECT_FALSE(f.exists("out.txt"));

    // Edit mode on the vanished record 3: Save Single appends as record 1 of
    // a new, empty database instead of writing at record 3.
    s.editMode = true;
    EXPECT_EQ(saveSingle(s).kind, SaveKind::Added);
    EXPECT_EQ(s.currentRecord, 1);
    EXPECT_EQ(f.read("club.dat"), std::string(kNewcomer.data(), 520));
}

}  // namespace
}  // namespace raffolo
