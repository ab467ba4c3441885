// The roster a draw keeps beside the log: exactly the digest's input, kept
// once per digest, written whole or not at all; and the check that falls
// back on it once upkeep has changed the database, naming a roster that
// does not hash to its name.

#include "pick/roster.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "commands/alphabetize.h"
#include "commands/clearomits.h"
#include "crypto/crypto.h"
#include "faultloop.h"
#include "files/fileerror.h"
#include "files/filepath.h"
#include "peoplefixture.h"
#include "pick/drawcheck.h"
#include "pick/drawlog.h"
#include "pick/randompick.h"
#include "pick/resultline.h"
#include "pick/sealeddraw.h"
#include "records/historyrecord.h"
#include "records/programfiles.h"
#include "tempfolder.h"
#include "testing/faultyfilesystem.h"

namespace raffolo {
namespace {

using testing::numberedPeople;
using testing::Person;
using testing::readPeople;
using testing::TempFolder;
using testing::writePeople;

constexpr const char* kToday = "12-13-2026";

// A folder with a database and logged picks from it.
struct DrawFolder {
    TempFolder folder;
    PersonRecord current;

    std::string database() const { return folder.file("people2.dat"); }
    std::string history() const { return folder.file("history.dat"); }
    std::string log() const { return folder.file("draws.log"); }

    PickOutcome pick(std::int64_t count, std::uint64_t seed, FileSystem& files = systemFiles()) {
        PickRequest request{database(), history(), count, kToday, fixedDrawSeed(seed)};
        request.logPath = log();
        request.files = &files;
        request.picksPerBatch = 3;
        return runPick(request, current, [](const std::string&) {});
    }
    DrawLogCheck check() const { return checkDrawLog(systemFiles(), log()); }
    // The rosters beside the log, by full path.
    std::vector<std::string> rosters() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            if (isRosterFileName(entry.path().filename().string()))
                found.push_back(entry.path().string());
        std::sort(found.begin(), found.end());
        return found;
    }
    // The roster of the draw log's first entry.
    std::string firstRoster() const {
        return rosterFilePath(log(), readDrawLog(systemFiles(), log()).entries.at(0).value("digest"));
    }
};

// Thirty people, not in order, the 5th omitted.
std::vector<Person> thirtyPeople() {
    std::vector<Person> people = numberedPeople(30, "C");
    std::reverse(people.begin(), people.end());
    people[4].omit = "Y";
    return people;
}

TEST(RosterTest, ItIsTheDigestsInputAndNothingElse) {
    DrawFolder run;
    std::vector<PersonRecord> people;
    for (const char* name : {"Adams", "Brown", "Moss", "Zeller"}) {
        people.push_back(testing::fullPerson(name));
        people.back().setField(PersonField::MI, "~" + std::to_string(people.size()) + "~");
    }
    people[2].setField(PersonField::Omit, "Y");
    writePeople(run.database(), people);
    run.pick(2, 1);

    ASSERT_EQ(run.rosters().size(), 1u);
    const std::string roster = run.folder.read(fileNameOf(run.firstRoster()));
#ifndef _WIN32
    // No more open to others than the database it comes from.
    std::filesystem::permissions(run.database(), std::filesystem::perms::owner_read |
                                                     std::filesystem::perms::owner_write);
    std::filesystem::remove(run.firstRoster());
    run.pick(1, 2);
    EXPECT_EQ(std::filesystem::status(run.firstRoster()).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
#endif
    EXPECT_EQ(toHex(sha256(roster)), readDrawLog(systemFiles(), run.log()).entries[0].value("digest"));
    // Record by record: the Omit byte, the line's length (4 bytes, most
    // significant first), the result line.
    std::string expected;
    for (const PersonRecord& person : people) {
        const std::string line = resultLine(person);
        expected += person.field(PersonField::Omit);
        for (int shift = 24; shift >= 0; shift -= 8)
            expected += static_cast<char>((line.size() >> shift) & 0xff);
        expected += line;
    }
    EXPECT_EQ(roster, expected);
    // No address, e-mail, phone, notes or middle initial.
    for (const PersonRecord& person : people)
        for (const PersonField hidden : {PersonField::MI, PersonField::Address1, PersonField::Address2,
                                         PersonField::Email, PersonField::Phone, PersonField::Notes})
            EXPECT_EQ(roster.find(person.field(hidden)), std::string::npos)
                << person.field(hidden);
}

// Kept once per digest: a second draw from the same records finds it and
// leaves it alone, the seal's roster serves its run, and a roster of the
// wrong size is replaced whole.
TEST(RosterTest, KeptOncePerDigest) {
    DrawFolder run;
    writePeople(run.database(), thirtyPeople());
    run.pick(3, 1);
    ASSERT_EQ(run.rosters().size(), 1u);
    const std::string roster = run.rosters()[0];
    const auto identity = systemFiles().identityOf(roster);
    ASSERT_TRUE(identity.has_value());
    run.pick(2, 2);  // the stamps of the picks are not what a draw depends on
    SealRequest seal{run.database(), run.history(), run.log(), 2, "a lottery", 1, fixedDrawSeed(3)};
    const SealedDraw sealed = sealDraw(seal);
    PickRequest request{run.database(), run.history(), 2, kToday, fixedDrawSeed(4)};
    request.logPath = run.log();
    request.sealedDraw = sealed.draw;
    request.publicValue = "7";
    runPick(request, run.current, [](const std::string&) {});
    EXPECT_EQ(run.rosters(), std::vector<std::string>{roster});
    EXPECT_EQ(systemFiles().identityOf(roster), identity);

    // Cut short by hand: the next pick writes it anew, whole.
    const std::string whole = run.folder.read(fileNameOf(roster));
    run.folder.write(fileNameOf(roster), whole.substr(0, 40));
    run.pick(1, 5);
    EXPECT_EQ(run.folder.read(fileNameOf(roster)), whole);

    // Another set of records, another roster beside the first.
    std::vector<PersonRecord> people = readPeople(run.database());
    people.push_back(testing::makePerson({.code = "NEW", .lastName = "Newcomer"}));
    writePeople(run.database(), people);
    run.pick(1, 6);
    EXPECT_EQ(run.rosters().size(), 2u);
    const DrawLogCheck check = run.check();
    EXPECT_TRUE(check.passed());
    EXPECT_EQ(check.draws.size(), 5u);
}

// Ordinary upkeep after a draw leaves it checking out, against its roster
// once the records it was drawn from have changed, and the verdict says how
// the database changed.
TEST(RosterTest, UpkeepLeavesEarlierDrawsCheckable) {
    struct Case {
        const char* what;
        std::function<void(DrawFolder&)> upkeep;
        const char* verdict;  // after "Draw 1 "; empty: checks out against the database
    };
    const auto edit = [](DrawFolder& run, const std::function<void(std::vector<PersonRecord>&)>& change) {
        std::vector<PersonRecord> people = readPeople(run.database());
        change(people);
        writePeople(run.database(), people);
    };
    const Case cases[] = {
        {"two members added",
         [&](DrawFolder& run) {
             edit(run, [](std::vector<PersonRecord>& people) {
                 people.push_back(testing::makePerson({.code = "N1", .lastName = "New"}));
                 people.push_back(testing::makePerson({.code = "N2", .lastName = "Newer"}));
             });
         },
         "checks out against the roster kept with it; the database has changed since (2 people "
         "added): the 4 people drawn follow from its sealed seed."},
        {"the last member removed",
         [&](DrawFolder& run) { edit(run, [](std::vector<PersonRecord>& people) { people.pop_back(); }); },
         "checks out against the roster kept with it; the database has changed since (1 person "
         "removed): the 4 people drawn follow from its sealed seed."},
        {"Clear Omits",
         [](DrawFolder& run) {
             AppState state = testing::stateFor(run.database());
             ASSERT_TRUE(clearOmits(state).changed);
         },
         "checks out against the roster kept with it; the database has changed since (records "
         "changed): the 4 people drawn follow from its sealed seed."},
        {"Alphabetize",
         [](DrawFolder& run) {
             AppState state = testing::stateFor(run.database());
             ASSERT_TRUE(alphabetize(state).changed);
         },
         "checks out against the roster kept with it; the database has changed since (records "
         "changed): the 4 people drawn follow from its sealed seed."},
        {"the database gone",
         [](DrawFolder& run) { std::filesystem::remove(run.database()); },
         nullptr},
        {"a picked person's middle initial changed (no part of the digest)",
         [&](DrawFolder& run) {
             edit(run, [](std::vector<PersonRecord>& people) {
                 for (PersonRecord& person : people)
                     if (person.timesPicked() > 0) person.setField(PersonField::MI, "Q");
             });
         },
         "checks out: the 4 people drawn follow from its sealed seed and the database as it "
         "was."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawFolder run;
        writePeople(run.database(), thirtyPeople());
        run.pick(4, 7);
        c.upkeep(run);
        const DrawLogCheck check = run.check();
        ASSERT_EQ(check.draws.size(), 1u);
        const DrawCheck& draw = check.draws[0];
        EXPECT_TRUE(check.passed()) << draw.verdict;
        const std::string verdict =
            c.verdict != nullptr
                ? c.verdict
                : "checks out against the roster kept with it; the database is not there (" +
                      run.database() + "): the 4 people drawn follow from its sealed seed.";
        EXPECT_EQ(draw.verdict, "Draw 1 " + verdict);
        const bool againstRoster = verdict.find("roster") != std::string::npos;
        EXPECT_EQ(draw.roster, againstRoster ? run.firstRoster() : std::string());
        EXPECT_EQ(std::count(check.filesRead.begin(), check.filesRead.end(), run.firstRoster()),
                  againstRoster ? 1 : 0);
        EXPECT_FALSE(draw.databaseChanged || draw.databaseMissing || draw.uncheckable);
    }
}

// The auditor's copy: the log, the history and the roster, and no database.
// It checks out, reads only those, and a byte of the roster changed fails
// the draw, naming the roster, whether the database is there or not.
TEST(RosterTest, ACopyWithoutTheDatabaseChecksOutAndATamperedRosterFails) {
    DrawFolder run;
    writePeople(run.database(), thirtyPeople());
    run.pick(4, 8);
    run.pick(2, 9);
    TempFolder copy;
    for (const std::string name : {"draws.log", "history.dat"}) copy.write(name, run.folder.read(name));
    const std::string rosterName = fileNameOf(run.firstRoster());
    copy.write(rosterName, run.folder.read(rosterName));
    const DrawLogCheck check = checkDrawLog(systemFiles(), copy.file("draws.log"));
    EXPECT_TRUE(check.passed());
    ASSERT_EQ(check.draws.size(), 2u);
    for (const DrawCheck& draw : check.draws)
        EXPECT_NE(draw.verdict.find("checks out against the roster kept with it; the database is "
                                    "not there (" + copy.file("people2.dat") + ")"),
                  std::string::npos)
            << draw.verdict;
    EXPECT_EQ(check.filesRead, (std::vector<std::string>{copy.file("draws.log"),
                                                          copy.file("history.dat"),
                                                          copy.file(rosterName)}));

    // One byte of a result line in the roster changed.
    std::string roster = copy.read(rosterName);
    roster[10] = roster[10] == 'X' ? 'Y' : 'X';
    copy.write(rosterName, roster);
    const auto expectFailsNamingIt = [&](const std::string& why) {
        const DrawLogCheck tampered = checkDrawLog(systemFiles(), copy.file("draws.log"));
        ASSERT_EQ(tampered.draws.size(), 2u);
        for (const DrawCheck& draw : tampered.draws) {
            EXPECT_FALSE(draw.passed);
            EXPECT_FALSE(draw.uncheckable);
            EXPECT_EQ(draw.verdict, "Draw " + std::to_string(draw.draw) + " fails: " + why +
                                        "; the roster " + copy.file(rosterName) +
                                        " kept with it does not hash to its name: it has been "
                                        "changed, and is not used.");
        }
        EXPECT_NE(std::find(tampered.filesRead.begin(), tampered.filesRead.end(),
                            copy.file(rosterName)),
                  tampered.filesRead.end());
    };
    expectFailsNamingIt("the database " + copy.file("people2.dat") + " is not there");
    // With a database beside it that has changed as well.
    std::vector<PersonRecord> people = readPeople(run.database());
    people.pop_back();
    writePeople(copy.file("people2.dat"), people);
    expectFailsNamingIt("the database " + copy.file("people2.dat") + " now holds 29 records, the "
                        "draw was made from 30");
    // A database that still matches is checked as it is; the roster is not
    // looked at.
    copy.write("people2.dat", run.folder.read("people2.dat"));
    const DrawLogCheck matching = checkDrawLog(systemFiles(), copy.file("draws.log"));
    EXPECT_TRUE(matching.passed());
    EXPECT_EQ(std::find(matching.filesRead.begin(), matching.filesRead.end(), copy.file(rosterName)),
              matching.filesRead.end());
}

// A log written before rosters were kept (or whose roster is gone) checks
// as it always did: a changed database fails, a missing one cannot be
// checked.
TEST(RosterTest, WithoutARosterTheDatabaseDecidesAsBefore) {
    DrawFolder run;
    writePeople(run.database(), thirtyPeople());
    run.pick(4, 10);
    for (const std::string& roster : run.rosters()) std::filesystem::remove(roster);
    EXPECT_TRUE(run.check().passed());
    std::vector<PersonRecord> people = readPeople(run.database());
    people.pop_back();
    writePeople(run.database(), people);
    DrawLogCheck check = run.check();
    EXPECT_FALSE(check.draws.at(0).passed);
    EXPECT_TRUE(check.draws[0].databaseChanged);
    EXPECT_NE(check.draws[0].verdict.find("now holds 29 records"), std::string::npos);
    std::filesystem::remove(run.database());
    check = run.check();
    EXPECT_TRUE(check.draws.at(0).uncheckable);
    EXPECT_TRUE(check.draws[0].databaseMissing);
}

// A roster that cannot be written stops the pick before anything is drawn,
// naming the roster and why.
TEST(RosterTest, ARosterThatCannotBeKeptDrawsNothing) {
    // The first file operation whose failure names the roster: the making
    // of its temporary file.
    for (int n = 1;; ++n) {
        ASSERT_LT(n, 200) << "no failure named the roster";
        SCOPED_TRACE("operation " + std::to_string(n));
        DrawFolder run;
        writePeople(run.database(), thirtyPeople());
        testing::FaultyFileSystem faults(systemFiles());
        faults.failOperation(n, ENOSPC, true);
        std::optional<FileError> failure;
        try {
            run.pick(3, 11, faults);
        } catch (const FileError& error) {
            failure = error;
        }
        ASSERT_TRUE(failure.has_value()) << "the pick went on";
        if (fileNameOf(failure->path()).rfind("roster-", 0) != 0) continue;
        EXPECT_NE(failure->reason().find("nothing has been drawn"), std::string::npos)
            << failure->reason();
        EXPECT_TRUE(readDrawLog(systemFiles(), run.log()).entries.empty());
        EXPECT_FALSE(run.folder.exists("history.dat") && run.folder.size("history.dat") > 0);
        EXPECT_TRUE(run.rosters().empty());
        for (const PersonRecord& person : readPeople(run.database()))
            EXPECT_EQ(person.timesPicked(), 0);
        break;
    }
}

// Every file operation of keeping a roster failing in turn: the roster is
// never left part-written, under its name or beside it.
TEST(RosterTest, KeepingIsWholeOrNothing) {
    testing::reportFigures(
        "Keep a roster",
        testing::runFaultLoop(
            {"Keep a roster",
             [](testing::TestFiles& f) {
                 f.write("club.dat", testing::recordBytes(testing::makePeople(thirtyPeople())));
             },
             [](testing::TestFiles& f, FileSystem& files) -> std::optional<FileError> {
                 File database = files.open(f.file("club.dat"), File::Mode::Read);
                 const RosterDigest digest = rosterDigest(database, 30);
                 keepRoster(files, f.file(kDrawLogName), database, 30, digest);
                 return std::nullopt;
             },
             {},
             {}}));
}

}  // namespace
}  // namespace raffolo
