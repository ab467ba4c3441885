// The checker written from docs/draw-algorithm.md alone (tools/check_draws.py)
// and `raffolo --check-draws`, run as processes on the same folders of real
// draws, honest and tampered with, must give the same verdicts.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "drawfixture.h"
#include "peoplefixture.h"
#include "prizelogfixture.h"
#include "pick/drawlog.h"
#include "pick/drawstream.h"
#include "pick/randompick.h"
#include "pick/resultline.h"
#include "pick/sealeddraw.h"
#include "tempfolder.h"

namespace raffolo {
namespace {

using testing::Person;
using testing::rechained;
using testing::TempFolder;
using testing::vectorPeople;

// The one pick date every request here uses; the history built by hand in TheDocumentsLogChecksOut
// writes the same text into each of its records.
constexpr const char* kToday = "12-13-2026";

// What one checker run gave: its exit status (-1 if it could not be started or did not exit
// normally), its output, and each draw's verdict parsed from that output.
struct Verdicts {
    int status = -1;
    std::map<int, bool> draws;  // draw number: checks out
    std::string output;
};

// Runs `command` through the shell; its exit status and what it printed.
Verdicts run(const std::string& command) {
    Verdicts result;
    // "2>&1" folds standard error into the pipe, so error lines are read and parsed along with
    // ordinary output.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    // If the shell cannot be started the result keeps status -1 and no output, which never equals
    // an expected status of 0, 1 or 2.
    if (pipe == nullptr) return result;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, got);
    // pclose waits for the child and returns its wait status; only a normal exit yields a code,
    // and a death by signal gives -1.
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Each draw's verdict, from lines starting with `draw N` (either checker's
// way of writing it): it checks out, or waits sealed, or not.
void readDraws(Verdicts& verdicts) {
    // Matches "draw N" or "Draw N", with or without a colon, only at the start of the output or of
    // a line, and captures the rest of that line.
    static const std::regex line(R"((?:^|\n)[Dd]raw ([0-9]+):? ([^\n]*))");
    for (std::sregex_iterator it(verdicts.output.begin(), verdicts.output.end(), line), end;
         it != end; ++it) {
        const std::string says = (*it)[2];
        // A line passes if it begins with "checks out" or mentions waiting for its public value
        // anywhere; any other wording counts as a failure. For example "Draw 3: checks out" gives
        // {3, true} and "draw 4 fails" gives {4, false}.
        const bool passes = says.rfind("checks out", 0) == 0 ||
                            says.find("waits for its public value") != std::string::npos;
        // emplace keeps the first verdict when a draw number appears on more than one line.
        verdicts.draws.emplace(std::stoi((*it)[1]), passes);
    }
}

// Single quotes keep the shell from splitting a path that holds spaces.
std::string quoted(const std::string& path) { return "'" + path + "'"; }

// The rosters the picks kept beside the log in `folder`.
std::vector<std::filesystem::path> rostersIn(const TempFolder& folder) {
    // The order is whatever the directory gives; nothing here sorts it.
    std::vector<std::filesystem::path> rosters;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        if (entry.path().filename().string().rfind("roster-", 0) == 0) rosters.push_back(entry.path());
    return rosters;
}

// Both checkers on `folder`; they must agree, draw by draw.
void expectAgreement(const TempFolder& folder, const std::string& what, int expectedStatus,
                     const std::string& options = "") {
    // Both commands get the same folder and the same options; options are appended as they are, so
    // they must start with a space.
    Verdicts python = run(std::string(RAFFOLO_PYTHON) + " " + quoted(RAFFOLO_PYCHECKER) + " " +
                          quoted(folder.path().string()) + options);
    Verdicts program = run(std::string(RAFFOLO_PROGRAM) + " --check-draws " +
                           quoted(folder.path().string()) + options);
    readDraws(python);
    readDraws(program);
    // Every failure message carries both outputs, so a disagreement can be read side by side.
    const std::string both = "\n" + what + "\n--- python:\n" + python.output +
                             "--- raffolo:\n" + program.output;
    // The two statuses are compared with each other and then the program's with the expected one,
    // so a status both get wrong still fails.
    EXPECT_EQ(python.status, program.status) << both;
    EXPECT_EQ(program.status, expectedStatus) << both;
    // Without at least one parsed draw, two empty maps would agree vacuously; this also catches
    // output that neither form of the regex matched.
    EXPECT_FALSE(program.draws.empty()) << both;
    EXPECT_EQ(python.draws, program.draws) << both;
}

std::vector<Person> peopleWithOmits(int count, int omitEvery) {
    // Marks indexes 0, omitEvery, 2 × omitEvery and so on with Omit "Y"; an omitEvery of 0 or less
    // marks none. For 2,500 people and every third that is 834 omitted; for 40 and every fifth, 8.
    std::vector<Person> people = testing::numberedPeople(count, "M");
    for (int i = 0; i < count; ++i)
        if (omitEvery > 0 && i % omitEvery == 0) people[static_cast<std::size_t>(i)].omit = "Y";
    return people;
}

// A folder of real draws made by the program's own pick.
struct DrawFolder {
    TempFolder folder;
    // Passed to every runPick call; the same record object is reused across the picks made in this
    // folder.
    PersonRecord current;

    std::string database() const { return folder.file("people2.dat"); }
    std::string log() const { return folder.file("draws.log"); }

    // Only the people file is written up front; history.dat and draws.log are whatever later picks
    // or seals leave.
    explicit DrawFolder(const std::vector<Person>& people) {
        testing::writePeople(database(), people);
    }
    PickOutcome pick(std::int64_t count, std::uint64_t seed,
                     std::function<bool(std::int64_t)> keepGoing = nullptr) {
        // A fixed seed makes each draw repeat exactly, so a test's tampering always lands on the
        // same log text.
        PickRequest request{database(), folder.file("history.dat"), count, kToday,
                            fixedDrawSeed(seed)};
        request.logPath = log();
        // A null keepGoing is moved in as it is; the stopped-part-way case gives one that returns
        // false from 9 picks on.
        request.progress.advance = std::move(keepGoing);
        // Seven picks per batch, so any pick larger than seven is spread over several batches.
        request.picksPerBatch = 7;
        // Messages the pick reports are dropped.
        return runPick(request, current, [](const std::string&) {});
    }
    SealedDraw seal(std::int64_t count) {
        // Every seal made here uses seed 77 and the same description, so only the count and the
        // folder's people change what is sealed.
        SealRequest request{database(), folder.file("history.dat"), log(), count,
                            "the three numbers of the club's lottery", 3, fixedDrawSeed(77)};
        return sealDraw(request);
    }
    PickOutcome runSealed(std::int64_t draw, std::int64_t count, const std::string& value) {
        // Running a sealed draw uses its own fixed seed, 99, besides the draw number and the
        // public value.
        PickRequest request{database(), folder.file("history.dat"), count, kToday,
                            fixedDrawSeed(99)};
        request.logPath = log();
        request.sealedDraw = draw;
        request.publicValue = value;
        return runPick(request, current, [](const std::string&) {});
    }
};

TEST(PythonCheckerTest, AgreesOnHonestDraws) {
    struct Case {
        const char* what;
        std::function<void(DrawFolder&)> make;
    };
    // Each case is paired by index with the people list in sizes below, so both arrays must keep
    // the same length and order.
    const Case cases[] = {
        {"two picks from 40 people",
         [](DrawFolder& f) {
             f.pick(5, 1);
             f.pick(12, 2);
         }},
        {"one from 3, then all 3",
         [](DrawFolder& f) {
             f.pick(1, 3);
             f.pick(3, 4);
         }},
        {"picks from 2,500 people, a third of them omitted",
         [](DrawFolder& f) {
             f.pick(40, 5);
             f.pick(1600, 6);
         }},
        {"a draw that runs out", [](DrawFolder& f) { f.pick(8, 7); }},
        {"a draw stopped part-way",
         [](DrawFolder& f) { f.pick(20, 8, [](std::int64_t done) { return done < 9; }); }},
        {"names with a backslash, accents and a byte Windows-1252 leaves without a character",
         [](DrawFolder& f) { f.pick(4, 10); }},
        {"a draw sealed and run, then one sealed and waiting",
         [](DrawFolder& f) {
             // The last seal is never run, so the log ends with a draw that waits; readDraws
             // counts that as passing.
             const SealedDraw first = f.seal(4);
             f.runSealed(first.draw, 4, "34, 12, 03");
             f.pick(2, 9);
             f.seal(3);
         }},
    };
    // sizes[i] is the database for cases[i]: 40 numbered, 3 numbered, 2,500 with every third
    // omitted, the shared vector people, 60 with every fourth omitted, four hand-written records
    // with backslashes and non-ASCII bytes, and the vector people again.
    const std::vector<Person> sizes[] = {testing::numberedPeople(40, "C"),
                                         testing::numberedPeople(3, "T"),
                                         peopleWithOmits(2500, 3), vectorPeople(),
                                         peopleWithOmits(60, 4),
                                         {{"B\\1", "Back\\slash", "Ann", "Dover", "DE", "19901"},
                                          {"E2", "Ren\xe9" "e", "Zo\xeb", "S\xe3o Paulo", "SP", "01000"},
                                          {"U3", "Odd\x81\x8d\x8f\x90\x9d", "Cy", "Reno", "NV", "1"},
                                          {"Q4", "Euro\x80", "\x9c", "Quote\x93", "", ""}},
                                         vectorPeople()};
    // A fresh folder for each case, so no log or history carries over; every honest case must exit
    // 0 with both checkers.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        DrawFolder folder(sizes[i]);
        cases[i].make(folder);
        expectAgreement(folder.folder, cases[i].what, 0);
    }
}

TEST(PythonCheckerTest, AgreesOnTamperedDraws) {
    // Replaces only the first occurrence; if the text is missing, the ASSERT ends the lambda
    // before anything is written and the test is marked failed.
    const auto replaceIn = [](const TempFolder& folder, const std::string& name,
                              const std::string& from, const std::string& to, bool rechain) {
        std::string text = folder.read(name);
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        folder.write(name, rechain ? rechained(text) : text);
    };
    const auto changePick = [](DrawFolder& f, bool rechain) {
        std::string text = f.folder.read("draws.log");
        // Adding 6 skips "\npick " to the first digit of the first pick; 1 and 2 swap and any
        // other digit becomes 1, so pick 17 becomes 27 and pick 35 becomes 15.
        const std::size_t at = text.find("\npick ") + 6;
        text[at] = text[at] == '1' ? '2' : '1';
        f.folder.write("draws.log", rechain ? rechained(text) : text);
    };
    // Takes out the entry that starts with `header`, its chain line with it.
    const auto removeEntry = [](DrawFolder& f, const std::string& header, bool rechain) {
        std::string text = f.folder.read("draws.log");
        const std::size_t from = text.find(header);
        // to is the newline before the first chain line after the header; the erase runs through
        // the newline that ends that chain line.
        const std::size_t to = text.find("\nchain ", from);
        text.erase(from, text.find('\n', to + 1) + 1 - from);
        f.folder.write("draws.log", rechain ? rechained(text) : text);
    };
    struct Case {
        const char* what;
        std::function<void(DrawFolder&)> tamper;
    };
    const Case cases[] = {
        {"a pick's record number changed", [&](DrawFolder& f) { changePick(f, false); }},
        {"a pick's record number changed and re-chained",
         [&](DrawFolder& f) { changePick(f, true); }},
        {"an Omit mark changed in the database, no roster kept",
         [&](DrawFolder& f) {
             std::vector<PersonRecord> people = testing::readPeople(f.database());
             // Only the first person who was never picked and is not already omitted is changed,
             // and every roster is deleted along with it.
             for (PersonRecord& person : people)
                 if (person.timesPicked() == 0 && person.field(PersonField::Omit) != "Y") {
                     person.setField(PersonField::Omit, "Y");
                     break;
                 }
             testing::writePeople(f.database(), people);
             for (const auto& roster : rostersIn(f.folder)) std::filesystem::remove(roster);
         }},
        {"an Omit mark changed in the database and in its roster",
         [&](DrawFolder& f) {
             std::vector<PersonRecord> people = testing::readPeople(f.database());
             // The second record's Omit is toggled whatever it was, picked or not.
             people[1].setField(PersonField::Omit, people[1].field(PersonField::Omit) == "Y" ? "N" : "Y");
             testing::writePeople(f.database(), people);
             for (const auto& roster : rostersIn(f.folder)) {
                 const std::string name = roster.filename().string();
                 std::string bytes = f.folder.read(name);
                 // The second record's Omit byte, after the first's piece.
                 const std::size_t second = 5 + ((static_cast<unsigned char>(bytes[3]) << 8) |
                                                 static_cast<unsigned char>(bytes[4]));
                 // bytes[3] and bytes[4] are read as a big-endian 16-bit length: 0x01 and 0x20
                 // give 288, so the byte flipped is at 293. Each roster gets the same flip between
                 // Y and N.
                 bytes[second] = bytes[second] == 'Y' ? 'N' : 'Y';
                 f.folder.write(name, bytes);
             }
         }},
        {"a history record changed",
         [&](DrawFolder& f) {
             std::string history = f.folder.read("history.dat");
             // Toggles one byte of history.dat between X and Y; any other byte becomes X.
             history[106 + 20] = history[106 + 20] == 'X' ? 'Y' : 'X';
             f.folder.write("history.dat", history);
         }},
        {"survey-after changed and re-chained",
         [&](DrawFolder& f) {
             replaceIn(f.folder, "draws.log", "survey-after 1024\n", "survey-after 1\n", true);
         }},
        {"the second draw's batch entry removed",
         [&](DrawFolder& f) { removeEntry(f, "draw 2 batch\n", false); }},
        {"the second draw's end entry removed and re-chained",
         [&](DrawFolder& f) { removeEntry(f, "draw 2 end\n", true); }},
        {"a draw number skipped and re-chained",
         [&](DrawFolder& f) {
             std::string text = f.folder.read("draws.log");
             // Every "draw 2 " has its digit, at offset 5, turned to 3, and every "draws-begun 2"
             // line its digit at offset 12, so draw 2 becomes draw 3 throughout and the numbers
             // skip from 1 to 3.
             for (std::size_t at = text.find("draw 2 "); at != std::string::npos;
                  at = text.find("draw 2 ", at + 1))
                 text[at + 5] = '3';
             for (std::size_t at = text.find("draws-begun 2\n"); at != std::string::npos;
                  at = text.find("draws-begun 2\n", at + 1))
                 text[at + 12] = '3';
             f.folder.write("draws.log", rechained(text));
         }},
        {"a line of text before the second draw",
         [&](DrawFolder& f) {
             // The log is not re-chained after this insert.
             replaceIn(f.folder, "draws.log", "draw 2 begin\n", "a note\ndraw 2 begin\n", false);
         }},
    };
    for (const Case& c : cases) {
        // Every case starts from the same two picks over 40 people with every fifth omitted; the
        // untouched folder must exit 0 first, so a failure after the tamper comes from the tamper.
        DrawFolder folder(peopleWithOmits(40, 5));
        folder.pick(5, 11);
        folder.pick(9, 12);
        expectAgreement(folder.folder, std::string("honest, before: ") + c.what, 0);
        c.tamper(folder);
        // Every tamper must end with exit status 1 from both checkers.
        expectAgreement(folder.folder, c.what, 1);
    }
}

// A sealed draw whose public value is changed and the log re-chained fails
// with both; a database named on the command line is the one read.
TEST(PythonCheckerTest, AgreesOnASealedDrawForgedAndANamedDatabase) {
    DrawFolder folder(vectorPeople());
    folder.runSealed(folder.seal(4).draw, 4, "34, 12, 03");
    expectAgreement(folder.folder, "a sealed draw run", 0);

    // The next three checks differ only in what the checkers can find: the renamed file named on
    // the command line, the roster alone, or neither; only the last is expected to exit 2.
    std::filesystem::rename(folder.database(), folder.folder.file("club.dat"));
    expectAgreement(folder.folder, "the database renamed and named", 0,
                    " --database " + quoted(folder.folder.file("club.dat")));
    expectAgreement(folder.folder, "the database renamed and not named, its roster kept", 0);
    // Exactly one roster is expected here, from the one sealed draw that was run.
    const std::vector<std::filesystem::path> rosters = rostersIn(folder.folder);
    ASSERT_EQ(rosters.size(), 1u);
    std::filesystem::rename(rosters[0], folder.folder.file("roster.keep"));
    expectAgreement(folder.folder, "the database renamed and not named, no roster", 2);
    // Both renames are undone, so the forged value below is checked against the original files.
    std::filesystem::rename(folder.folder.file("roster.keep"), rosters[0]);
    std::filesystem::rename(folder.folder.file("club.dat"), folder.database());

    std::string log = folder.folder.read("draws.log");
    // 22 is the length of the searched text; the replacement has the same length and differs in
    // one digit, and the log is then re-chained.
    const std::size_t at = log.find("public-value 3.12.34./");
    ASSERT_NE(at, std::string::npos);
    log.replace(at, 22, "public-value 3.12.35./");
    folder.folder.write("draws.log", rechained(log));
    expectAgreement(folder.folder, "its public value changed and re-chained", 1);
}

// Upkeep after the draws: both checkers check them against the rosters kept
// with them, and fail a roster changed by a byte.
TEST(PythonCheckerTest, AgreesOnDrawsCheckedAgainstTheirRosters) {
    // Reads every record, lets the case change them in memory, and writes them all back.
    const auto edit = [](DrawFolder& f, const std::function<void(std::vector<PersonRecord>&)>& change) {
        std::vector<PersonRecord> people = testing::readPeople(f.database());
        change(people);
        testing::writePeople(f.database(), people);
    };
    struct Case {
        const char* what;
        std::function<void(DrawFolder&)> upkeep;
        int status;
    };
    // Only the roster changed by a byte expects status 1; every change to the database alone,
    // deleting it included, expects 0.
    const Case cases[] = {
        {"a member added",
         [&](DrawFolder& f) {
             edit(f, [](std::vector<PersonRecord>& people) {
                 people.push_back(testing::makePerson({.code = "NEW", .lastName = "Newcomer"}));
             });
         },
         0},
        {"the omits cleared and the records reversed",
         [&](DrawFolder& f) {
             edit(f, [](std::vector<PersonRecord>& people) {
                 for (PersonRecord& person : people) person.setField(PersonField::Omit, "N");
                 std::reverse(people.begin(), people.end());
             });
         },
         0},
        {"the picked people's middle initials changed",
         [&](DrawFolder& f) {
             edit(f, [](std::vector<PersonRecord>& people) {
                 for (PersonRecord& person : people)
                     if (person.timesPicked() > 0) person.setField(PersonField::MI, "Z");
             });
         },
         0},
        {"the database gone", [](DrawFolder& f) { std::filesystem::remove(f.database()); }, 0},
        {"the database gone and a byte of a roster changed",
         [](DrawFolder& f) {
             std::filesystem::remove(f.database());
             const std::string name = rostersIn(f.folder).at(0).filename().string();
             std::string bytes = f.folder.read(name);
             // Flips the lowest bit of the roster's middle byte; at(0) throws if no roster was
             // kept.
             bytes[bytes.size() / 2] ^= 0x01;
             f.folder.write(name, bytes);
         },
         1},
    };
    // In each case 5 are picked, the last record is dropped and 4 more are picked, so the two
    // draws saw different databases before the upkeep.
    for (const Case& c : cases) {
        DrawFolder folder(peopleWithOmits(40, 5));
        folder.pick(5, 21);
        edit(folder, [](std::vector<PersonRecord>& people) { people.pop_back(); });
        folder.pick(4, 22);
        c.upkeep(folder);
        expectAgreement(folder.folder, c.what, c.status);
    }
}

// A public value that breaks its seal's rules fails with both, whether the
// rules were added to the seal or the value forged; a seal with rules that
// are kept checks out, and damaged rules fail even while the seal waits.
TEST(PythonCheckerTest, AgreesOnThePublicValuesRules) {
    // The same request as DrawFolder::seal but with publicLimits set; only the sealed draw's
    // number is returned.
    const auto sealWithRules = [](DrawFolder& f, const PublicLimits& limits) {
        SealRequest request{f.database(), f.folder.file("history.dat"), f.log(), 4,
                            "the three numbers of the club's lottery", 3, fixedDrawSeed(77)};
        request.publicLimits = limits;
        return sealDraw(request).draw;
    };
    // Replaces the first occurrence, asserting it is there, and always re-chains.
    const auto rechainWith = [](DrawFolder& f, const std::string& from, const std::string& to) {
        std::string log = f.folder.read("draws.log");
        const std::size_t at = log.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        log.replace(at, from.size(), to);
        f.folder.write("draws.log", rechained(log));
    };
    {
        DrawFolder f(vectorPeople());
        // The value 34 12 3 keeps the sealed rules; after the edit the seal's highest is 30, below
        // the 34 drawn.
        f.runSealed(sealWithRules(f, {1, 49, true}), 4, "34 12 3");
        expectAgreement(f.folder, "rules kept", 0);
        rechainWith(f, "public-highest 49\n", "public-highest 30\n");
        expectAgreement(f.folder, "the seal's highest lowered below a number drawn", 1);
    }
    {
        DrawFolder f(vectorPeople());
        // Without rules a repeated 12 is accepted; adding an all-different line to the seal
        // afterwards makes the same value fail.
        f.runSealed(sealWithRules(f, {}), 4, "12 12 3");
        expectAgreement(f.folder, "no rules, a number twice", 0);
        rechainWith(f, "public-numbers 3\n", "public-numbers 3\npublic-all-different yes\n");
        expectAgreement(f.folder, "all different added to the seal", 1);
    }
    {
        DrawFolder f(vectorPeople());
        // This seal is never run, so the damaged lowest rule must fail while the draw still waits.
        sealWithRules(f, {1, 49, false});
        rechainWith(f, "public-lowest 1\n", "public-lowest one\n");
        expectAgreement(f.folder, "a waiting seal's rule damaged", 1);
    }
}

// The whole log of the algorithm document's vectors, with the vectors'
// database and its history, checks out in a folder of its own with both.
TEST(PythonCheckerTest, TheDocumentsLogChecksOut) {
    std::ifstream document(RAFFOLO_ALGORITHM_DOCUMENT, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(document)),
                           std::istreambuf_iterator<char>());
    // The log is the first indented block in the document that begins with draw 1, up to the first
    // blank line after it.
    const std::size_t from = text.find("    draw 1 begin\n");
    ASSERT_NE(from, std::string::npos);
    const std::size_t to = text.find("\n\n", from);
    std::string log;
    // Each line loses its four characters of indentation; the loop stops once the next line's
    // start passes the blank line.
    for (std::size_t at = from; at < to; at = text.find('\n', at) + 1)
        log += text.substr(at + 4, text.find('\n', at) - at - 4) + "\n";

    DrawFolder folder(vectorPeople());
    std::string history;
    const std::vector<PersonRecord> people = testing::readPeople(folder.database());
    // History records for the 1-based people 6, 1, 10 and 9, in that order; each is the same text
    // as kToday followed by seven fixed slices of the raw record, 10 + 96 = 106 bytes.
    for (int n : {6, 1, 10, 9}) {
        const char* person = people[static_cast<std::size_t>(n - 1)].data();
        history += "12-13-2026";
        for (const auto& [offset, width] : std::vector<std::pair<int, int>>{
                 {0, 6}, {16, 25}, {41, 25}, {66, 3}, {149, 25}, {174, 2}, {176, 10}})
            history.append(person + offset, static_cast<std::size_t>(width));
    }
    folder.folder.write("history.dat", history);
    folder.folder.write("draws.log", log);
    expectAgreement(folder.folder, "the document's log", 0);
    // One byte of it changed: both fail it.
    log[log.find("asked 4") + 6] = '3';
    folder.folder.write("draws.log", log);
    expectAgreement(folder.folder, "the document's log, its count changed", 1);
}

// Prize draws with their reserves called and their stream continued, written
// by the program (sealed or not) and as the program writes them (with a
// failed replacement), check out with both; each dishonest edit of their
// logs fails with both.
TEST(PythonCheckerTest, AgreesOnPrizeDraws) {
    // The honest log must pass, each edit from dishonestEdits must fail, and the honest log is
    // written back afterwards, so the folder is left as it was.
    const auto agree = [](const TempFolder& folder, const testing::PrizeDrawFacts& facts,
                          const std::string& what) {
        expectAgreement(folder, what, 0);
        for (const testing::PrizeLogEdit& edit : testing::dishonestEdits(facts)) {
            folder.write("draws.log", edit.log);
            expectAgreement(folder, what + ", " + edit.what, 1);
        }
        folder.write("draws.log", facts.log);
    };
    testing::HonestPrizeDraw honest;
    agree(honest.folder, honest.facts(), "a prize draw with a failed replacement");
    // The program's prize draw is checked both unsealed and sealed.
    for (const bool sealed : {false, true}) {
        testing::ProgramPrizeDraw run(sealed);
        agree(run.folder, run.facts, sealed ? "the program's sealed prize draw"
                                            : "the program's prize draw");
    }
}

}  // namespace
}  // namespace raffolo
