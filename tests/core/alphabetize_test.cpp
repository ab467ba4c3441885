/*
 * Runs the alphabetize command on real files in temporary folders. The cases check the sort order,
 * that records move whole, that stored spaces and a part record at the end are kept, that an empty
 * database is left alone and that a leftover tempdb.dat is dealt with. Further cases check the
 * default database path, failure at each of the first fourteen counted operations, and a database
 * that is itself named tempdb.dat. People are written and read back through the fixture's
 * writePeople and readPeople, and compared by their trimmed codes.
 */
#include "commands/alphabetize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include "testing/faultyfilesystem.h"
#include "peoplefixture.h"
#include "files/file.h"
#include "files/fileerror.h"
#include "text/fixedtext.h"
#include "tempfolder.h"

namespace raffolo {
namespace {

using namespace testing;

// The codes of the records of `path`, in file order.
std::vector<std::string> codesOf(const std::string& path) {
    // Codes are trimmed, so the comparisons do not depend on the padding of the code field.
    std::vector<std::string> codes;
    for (const PersonRecord& p : readPeople(path))
        codes.emplace_back(trimmed(p.field(PersonField::Code)));
    return codes;
}

TEST(AlphabetizeTest, OrdersByTrimmedLastNameByteForByteAndStably) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> people;  // last name, code
        std::vector<std::string> order;                           // codes after the sort
    };
    // The order is byte by byte on the trimmed last name: 'B' (66) and 'S' (83) come before 'a'
    // (97). Names that trim to empty come first in file order, and "\xC9" after "Z" shows bytes
    // are compared as unsigned. Equal names keep their file order.
    const std::vector<Case> cases = {
        {"capitals first", {{"Smith", "s"}, {"adams", "a"}, {"Brown", "b"}}, {"b", "s", "a"}},
        {"equal names keep their order",
         {{"Lee", "l1"}, {"Adams", "a"}, {"Lee", "l2"}, {"Lee", "l3"}},
         {"a", "l1", "l2", "l3"}},
        {"leading spaces ignored",
         {{"Young", "y"}, {"   Zed", "z"}, {"Abel", "a"}},
         {"a", "y", "z"}},
        {"shorter beginning first", {{"Smithers", "s2"}, {"Smith", "s1"}}, {"s1", "s2"}},
        {"empty name first", {{"Abel", "a"}, {"", "e"}, {"  ", "e2"}}, {"e", "e2", "a"}},
        {"codes above 127 after letters", {{"\xC9mile", "e"}, {"Zoe", "z"}}, {"z", "e"}},
        {"one record", {{"Solo", "s"}}, {"s"}},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        std::vector<PersonRecord> people;
        for (const auto& [name, code] : c.people) people.push_back(makePerson({code, name}));
        const std::string path = folder.file("club.dat");
        writePeople(path, people);
        AppState state = stateFor(path, 1);

        EXPECT_TRUE(alphabetize(state).changed) << c.what;
        EXPECT_EQ(codesOf(path), c.order) << c.what;
        // Records move whole: each sorted record equals one of the originals.
        for (const PersonRecord& p : readPeople(path))
            EXPECT_NE(std::find(people.begin(), people.end(), p), people.end()) << c.what;
        // The temporary file the sort writes through must be gone after a success.
        EXPECT_FALSE(folder.exists("tempdb.dat")) << c.what;
        EXPECT_EQ(state.databasePath, path);
        EXPECT_EQ(state.currentRecord, 1);
        // After the sort the current person is reread from record 1, so its code is the first in
        // the new order.
        EXPECT_EQ(trimmed(state.currentPerson.field(PersonField::Code)), c.order.front());
    }
}

TEST(AlphabetizeTest, KeepsSpacesOnFileAndAPartRecordAtTheEnd) {
    TempFolder folder;
    const std::string path = folder.file("club.dat");
    writePeople(path, {makePerson({"z", "  Zed"}), makePerson({"a", "Abel"})});
    // The three extra bytes form a part record after the two whole ones.
    folder.write("club.dat", folder.read("club.dat") + "odd");
    AppState state = stateFor(path, 2);
    alphabetize(state);
    const std::string bytes = folder.read("club.dat");
    // Two records of 520 bytes plus the 3 odd bytes: the part record is neither dropped nor
    // sorted.
    ASSERT_EQ(bytes.size(), 2u * 520 + 3);
    // "  Zed" sorts after "Abel", so it lands in record 2, and its leading spaces and padding are
    // stored as they were although the sort ignores them.
    EXPECT_EQ(bytes.substr(520 + 16, 7), "  Zed  ");
    EXPECT_EQ(bytes.substr(1040), "odd");
    EXPECT_EQ(state.currentRecord, 2);
}

TEST(AlphabetizeTest, NoRecordsRemovesLeftoverAndTouchesNothing) {
    TempFolder folder;
    const std::string path = folder.file("club.dat");
    folder.write("club.dat", "");
    folder.write("tempdb.dat", "leftover");
    AppState state = stateFor(path, 0);
    // With no records nothing is reported as changed, yet the leftover temporary file is removed.
    EXPECT_FALSE(alphabetize(state).changed);
    EXPECT_FALSE(folder.exists("tempdb.dat"));
    EXPECT_EQ(folder.size("club.dat"), 0u);
}

TEST(AlphabetizeTest, LeftoverTempFileIsReplaced) {
    TempFolder folder;
    const std::string path = folder.file("club.dat");
    writePeople(path, {makePerson({"b", "B"}), makePerson({"a", "A"})});
    // The 3000-byte leftover is longer than the result; a database of exactly 1040 bytes shows
    // none of the leftover's bytes survive.
    folder.write("tempdb.dat", std::string(3000, 'x'));
    AppState state = stateFor(path, 1);
    alphabetize(state);
    EXPECT_EQ(codesOf(path), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(folder.size("club.dat"), 1040u);
}

TEST(AlphabetizeTest, DefaultDatabasePathIsReformedFromItsParts) {
    TempFolder folder;
    testing::WorkingFolder inside(folder.path());
    writePeople("people2.dat", {makePerson({"b", "B"}), makePerson({"a", "A"})});
    AppState state;
    // This leaves the relative "people2.dat" as the path; after the sort it must be the folder
    // joined to the file name.
    applyDefaultDatabase(state, systemFiles().workingDirectory());
    state.currentRecord = 1;
    alphabetize(state);
    EXPECT_EQ(state.databasePath, folder.file("people2.dat"));
    EXPECT_EQ(codesOf("people2.dat"), (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(folder.exists("tempdb.dat"));
}

TEST(AlphabetizeTest, FailureLeavesTheDatabaseAsItWasAndIsReported) {
    const std::vector<PersonRecord> people = {makePerson({"c", "C"}), makePerson({"a", "A"}),
                                              makePerson({"b", "B"})};
    // Each pass fails a different operation, 1 to 14, with EACCES on a fresh copy of the database.
    for (int nth = 1; nth <= 14; ++nth) {
        TempFolder folder;
        const std::string path = folder.file("club.dat");
        writePeople(path, people);
        AppState state = stateFor(path, 1);
        const bool failed = failsWhen(state, nth, EACCES, [](AppState& s) { alphabetize(s); });
        const std::vector<std::string> codes = codesOf(path);
        // There is no middle state: either the old order stands, the failure is reported and no
        // temporary file is left, or the sort is complete.
        if (codes == std::vector<std::string>{"c", "a", "b"}) {
            EXPECT_TRUE(failed) << "operation " << nth;
            EXPECT_FALSE(folder.exists("tempdb.dat")) << "operation " << nth;
        } else {
            EXPECT_EQ(codes, (std::vector<std::string>{"a", "b", "c"})) << "operation " << nth;
        }
    }
}

TEST(AlphabetizeTest, DatabaseNamedLikeTheTempFileSurvives) {
    TempFolder folder;
    // The database has the temporary file's name, so the sort must not remove it or write over it.
    const std::string path = folder.file("tempdb.dat");
    writePeople(path, {makePerson({"b", "B"}), makePerson({"a", "A"})});
    AppState state = stateFor(path, 1);
    alphabetize(state);
    EXPECT_EQ(codesOf(path), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace raffolo
