/*
 * Checks deleting one record, emptying the database and clearing every Omit mark, each of which
 * rewrites the database file in place or through a temporary file named temp2.dat. For single
 * deletes the tests check several things: that the gap closes, that a leftover temp2.dat of any
 * kind is replaced rather than written through, that a private file or a symbolic link to the
 * database stays as it was, and that a failure at any file operation leaves either the old five
 * records or the new four. Clearing marks must change only byte 519 of each 520-byte record, the
 * Omit mark, and leave any partial trailing bytes alone.
 */
#include "commands/deleterecords.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testing/faultyfilesystem.h"
#include "peoplefixture.h"
#include "commands/clearomits.h"
#include "files/fileerror.h"
#include "tempfolder.h"

namespace raffolo {
namespace {

using namespace testing;

// Five distinct people, so that a wrong record left in the file shows up in a comparison.
std::vector<PersonRecord> fivePeople() {
    return {makePerson({"1", "A"}), makePerson({"2", "B"}), makePerson({"3", "C"}),
            makePerson({"4", "D"}), makePerson({"5", "E"})};
}

// A folder whose club.dat holds fivePeople().
struct FiveInClub {
    TempFolder folder;
    // Members are initialized in declaration order, so folder exists before path is built from it.
    std::string path = folder.file("club.dat");
    // The body runs after both members are set, so the records go into the finished path.
    FiveInClub() { writePeople(path, fivePeople()); }
};

TEST(DeleteRecordTest, RemovesTheCurrentRecordAndClosesTheGap) {
    struct Case {
        int count;
        int current;
        std::vector<int> left;  // former record numbers, in order
        int currentAfter;
    };
    // Each case gives the record count, the record deleted, the former numbers left in order, and
    // the record current afterwards. For example, deleting 3 of 5 leaves 1, 2, 4, 5 at record 3.
    // Deleting 5 of 5 stays at 5, one past the end. Deleting the only record leaves none and sets
    // the current record to 0.
    for (const Case& c : {Case{5, 3, {1, 2, 4, 5}, 3}, Case{5, 5, {1, 2, 3, 4}, 5},
                          Case{5, 1, {2, 3, 4, 5}, 1}, Case{1, 1, {}, 0}}) {
        TempFolder folder;
        std::vector<PersonRecord> people = fivePeople();
        // Cuts the five people down to the case's count. The one-record case keeps only person 1.
        people.resize(static_cast<std::size_t>(c.count));
        const std::string path = folder.file("club.dat");
        writePeople(path, people);
        AppState state = stateFor(path, c.current);

        ASSERT_TRUE(deleteRecord(state));

        std::vector<PersonRecord> expected;
        // The numbers in left count from 1, so n - 1 indexes the people written.
        for (int n : c.left) expected.push_back(people[static_cast<std::size_t>(n - 1)]);
        EXPECT_EQ(readPeople(path), expected) << "delete " << c.current << " of " << c.count;
        EXPECT_EQ(state.recordCount, static_cast<int>(c.left.size()));
        EXPECT_EQ(state.currentRecord, c.currentAfter);
        if (!expected.empty()) {
            // currentPerson ends as the last record left in the file, whichever record was
            // deleted. With none left it is not checked.
            EXPECT_EQ(state.currentPerson, expected.back());
        }
        // The temporary file must be gone after every successful delete.
        EXPECT_FALSE(folder.exists("temp2.dat"));
    }
}

TEST(DeleteRecordTest, NoCurrentRecordDoesNothing) {
    FiveInClub club;
    AppState state = stateFor(club.path, 0);
    // Record 0 means there is no current record. The call reports no change and all five records
    // stay.
    EXPECT_FALSE(deleteRecord(state));
    EXPECT_EQ(readPeople(club.path).size(), 5u);
}

TEST(DeleteRecordTest, LeftoverTempFileAndOddTailAreHandled) {
    FiveInClub club;
    // The 5000-byte leftover is longer than the five records (2600 bytes), so any of its bytes
    // left past the new contents would show.
    club.folder.write("temp2.dat", std::string(5000, 'x'));
    // A part-record at the end is kept as it is.
    club.folder.write("club.dat", club.folder.read("club.dat") + "tail");
    AppState state = stateFor(club.path, 2);
    ASSERT_TRUE(deleteRecord(state));
    const std::vector<PersonRecord> people = fivePeople();
    EXPECT_EQ(readPeople(club.path),
              (std::vector<PersonRecord>{people[0], people[2], people[3], people[4]}));
    // Four records take 2080 bytes, and the four bytes after them must still be the tail that
    // followed record 5.
    EXPECT_EQ(club.folder.read("club.dat").substr(4 * 520), "tail");
    EXPECT_FALSE(club.folder.exists("temp2.dat"));
}

TEST(DeleteRecordTest, LeftoverTempFileIsReplacedNotWrittenThrough) {
    // A leftover "temp2.dat" that is a link to another file, or read-only,
    // is replaced by a fresh file: the other file keeps its bytes and the
    // delete goes through.
    enum class Leftover { Symlink, HardLink, ReadOnly };
    // Each kind of leftover is placed at temp2.dat before a delete of record 2.
    for (const Leftover kind : {Leftover::Symlink, Leftover::HardLink, Leftover::ReadOnly}) {
        TempFolder folder;
        const std::string path = folder.file("club.dat");
        writePeople(path, fivePeople());
        folder.write("bystander.txt", "keep me");
        const std::filesystem::path temp = folder.path() / "temp2.dat";
        switch (kind) {
            case Leftover::Symlink: {
                // Windows lets only some users make links; the case is left out there.
                std::error_code refused;
                std::filesystem::create_symlink(folder.path() / "bystander.txt", temp, refused);
                // A refused link skips this kind rather than failing the test.
                if (refused) continue;
                break;
            }
            case Leftover::HardLink:
                // A hard link shares its bytes with bystander.txt, so writing into temp2.dat in
                // place would change that file.
                std::filesystem::create_hard_link(folder.path() / "bystander.txt", temp);
                break;
            case Leftover::ReadOnly:
                folder.write("temp2.dat", "old");
                // Owner and group may only read, so opening this file for writing cannot be relied
                // on and a new file has to be made.
                std::filesystem::permissions(
                    temp, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
                break;
        }
        AppState state = stateFor(path, 2);
        ASSERT_TRUE(deleteRecord(state)) << static_cast<int>(kind);
        EXPECT_EQ(readPeople(path).size(), 4u) << static_cast<int>(kind);
        // bystander.txt keeps its bytes for every kind, which shows that the delete never wrote
        // through the leftover.
        EXPECT_EQ(folder.read("bystander.txt"), "keep me") << static_cast<int>(kind);
        // The database ends as a plain file, not the symbolic link that temp2.dat was.
        EXPECT_FALSE(std::filesystem::is_symlink(path)) << static_cast<int>(kind);
        EXPECT_FALSE(folder.exists("temp2.dat")) << static_cast<int>(kind);
    }
}

// The database is replaced by a new file; it stays the user's file: private
// when it was, and reached through the link the user opened it by.
TEST(DeleteRecordTest, APrivateDatabaseStaysPrivateAndALinkToItStaysALink) {
#ifdef _WIN32
    // The skip comes before any file is made.
    GTEST_SKIP() << "POSIX permissions and symbolic links";
#endif
    TempFolder folder;
    std::filesystem::create_directory(folder.path() / "data");
    const std::string real = folder.file("data/club.dat");
    writePeople(real, fivePeople());
    // Only the owner may read and write, so a replacement made with default permissions would
    // differ.
    std::filesystem::permissions(
        real, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // The link in the outer folder has a relative target and names the real file inside data.
    std::filesystem::create_symlink("data/club.dat", folder.path() / "club.dat");
    // The state names the link, not the real file.
    AppState state = stateFor(folder.file("club.dat"), 2);
    ASSERT_TRUE(deleteRecord(state));
    // The link is still a link afterwards, and the four records are found in the real file it
    // points to.
    EXPECT_TRUE(std::filesystem::is_symlink(folder.path() / "club.dat"));
    EXPECT_EQ(readPeople(real).size(), 4u);
    // The real file keeps exactly the owner-only permissions it had.
    EXPECT_EQ(std::filesystem::status(real).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_FALSE(folder.exists("temp2.dat"));
    // No temporary file is left, either beside the link or beside the real file.
    EXPECT_FALSE(folder.exists("data/temp2.dat"));
}

TEST(DeleteRecordTest, DatabaseNamedLikeTheTempFileSurvives) {
    TempFolder folder;
    // The database itself is named temp2.dat, the name of the temporary file, and it must still
    // end with four records.
    const std::string path = folder.file("temp2.dat");
    writePeople(path, fivePeople());
    AppState state = stateFor(path, 1);
    ASSERT_TRUE(deleteRecord(state));
    EXPECT_EQ(readPeople(path).size(), 4u);
}

TEST(DeleteRecordTest, RecordBeyondTheFileChangesNothing) {
    // After the last record is deleted CurrentRecord lies one past the end;
    // deleting again finds nothing to delete, which is no file failure.
    FiveInClub club;
    const std::string before = club.folder.read("club.dat");
    AppState state = stateFor(club.path, 6);
    const ChangeOutcome outcome = deleteRecord(state);
    // Nothing failed, so outcome.unconfirmed holds no error, and nothing changed.
    EXPECT_FALSE(outcome.changed);
    EXPECT_FALSE(outcome.unconfirmed.has_value());
    EXPECT_EQ(club.folder.read("club.dat"), before);
    EXPECT_FALSE(club.folder.exists("temp2.dat"));
    // The record number is left at 6 instead of being pulled back into range.
    EXPECT_EQ(state.currentRecord, 6);
}

TEST(DeleteRecordTest, FailureAtAnyStepKeepsTheDatabaseWhole) {
    // Fail each file operation of a delete in turn: the database holds the
    // old five records or the new four, never anything else, and a failure
    // before the replacement leaves no temporary file behind.
    std::vector<PersonRecord> four = fivePeople();
    // Record 3 removed, which is what the delete below should leave, since record 3 is current
    // there.
    four.erase(four.begin() + 2);
    // Each pass gives the delete a fresh file and makes failsWhen fail one more file operation
    // with ENOSPC.
    for (int nth = 1; nth <= 16; ++nth) {
        TempFolder folder;
        const std::string path = folder.file("club.dat");
        writePeople(path, fivePeople());
        AppState state = stateFor(path, 3);
        const bool failed = failsWhen(state, nth, ENOSPC, [](AppState& s) { deleteRecord(s); });
        const std::vector<PersonRecord> left = readPeople(path);
        // An unchanged file must come with a reported failure and no leftover temp file. Any other
        // result must be exactly the four records.
        if (left == fivePeople()) {
            EXPECT_TRUE(failed) << "operation " << nth;
            EXPECT_FALSE(folder.exists("temp2.dat")) << "operation " << nth;
        } else {
            EXPECT_EQ(left, four) << "operation " << nth;
        }
    }
}

TEST(DeleteAllTest, EmptiesTheChosenFileOnly) {
    FiveInClub club;
    // A second database beside club.dat must keep all 2600 bytes of its records.
    writePeople(club.folder.file("people2.dat"), fivePeople());
    AppState state = stateFor(club.path, 2);
    deleteAll(state);
    EXPECT_EQ(club.folder.size("club.dat"), 0u);
    EXPECT_EQ(club.folder.size("people2.dat"), 5u * 520);
    EXPECT_EQ(state.recordCount, 0);
    EXPECT_EQ(state.currentRecord, 0);
    deleteAll(state);  // on an empty database as well
    // The second call, on an already empty database, still leaves the file in place.
    EXPECT_TRUE(club.folder.exists("club.dat"));
}

TEST(ClearOmitsTest, SetsEveryOmitToNAndNothingElse) {
    TempFolder folder;
    const std::string path = folder.file("club.dat");
    // The Omit values Y, N and X all become N, whatever they were.
    const std::vector<PersonRecord> before = {
        makePerson({.code = "1", .lastName = "A", .omit = "Y"}),
        makePerson({.code = "2", .lastName = "B", .omit = "N"}),
        makePerson({.code = "3", .lastName = "C", .omit = "X"})};
    writePeople(path, before);
    // Six bytes after the last record, starting with Y, must not be taken for a mark.
    folder.write("club.dat", folder.read("club.dat") + "Y-tail");
    AppState state = stateFor(path, 2);

    ASSERT_TRUE(clearOmits(state));

    const std::string bytes = folder.read("club.dat");
    // Three records of 520 bytes plus the 6-byte tail make 1566 bytes, so nothing was added or
    // removed.
    ASSERT_EQ(bytes.size(), 3u * 520 + 6);
    for (std::size_t i = 0; i < 3; ++i) {
        // Each record must equal its former bytes, with only byte 519, the Omit mark, set to N.
        std::string expected(before[i].data(), 520);
        expected[519] = 'N';
        EXPECT_EQ(bytes.substr(i * 520, 520), expected) << "record " << i + 1;
    }
    EXPECT_EQ(bytes.substr(3 * 520), "Y-tail");
    // The current record stays at 2, and currentPerson, last name C, now reads Omit N as well.
    EXPECT_EQ(state.currentRecord, 2);
    EXPECT_EQ(state.currentPerson.field(PersonField::LastName).substr(0, 1), "C");
    EXPECT_EQ(state.currentPerson.field(PersonField::Omit), "N");
}

TEST(ClearOmitsTest, LargeFileWithScatteredAndLongRunsOfMarks) {
    // Marks here and there, a stretch of marks longer than one write, and
    // stretches with none: afterwards every mark is "N" and nothing else moved.
    TempFolder folder;
    // 40000 records of 520 bytes make 20,800,000 bytes, long enough for a run of marks to span
    // more than one write.
    constexpr int kCount = 40000;
    std::string bytes;
    for (int i = 0; i < kCount; ++i) {
        // Marked records are every 97th, the run 5001 to 24999, and the last one. All others are N
        // already.
        const bool marked = i % 97 == 0 || (i > 5000 && i < 25000) || i == kCount - 1;
        bytes.append(
            makePerson({.code = std::to_string(i), .lastName = "P", .omit = marked ? "Y" : "N"})
                .data(),
            520);
    }
    folder.write("club.dat", bytes + "tail");
    AppState state = stateFor(folder.file("club.dat"), 1);
    ASSERT_TRUE(clearOmits(state));
    std::string expected = bytes + "tail";
    // Record i's Omit byte sits at i * 520 + 519. For example, record 2 sits at 1559.
    for (int i = 0; i < kCount; ++i) expected[static_cast<std::size_t>(i) * 520 + 519] = 'N';
    // Comparing with == inside EXPECT_TRUE reports no values on a mismatch, where EXPECT_EQ would
    // print two 20 MB strings.
    EXPECT_TRUE(folder.read("club.dat") == expected);
}

TEST(ClearOmitsTest, NoCurrentRecordDoesNothing) {
    TempFolder folder;
    const std::string path = folder.file("club.dat");
    writePeople(path, {makePerson({.code = "1", .lastName = "A", .omit = "Y"})});
    AppState state = stateFor(path, 0);
    // With no current record nothing is cleared, so the only record keeps Y at byte 519.
    EXPECT_FALSE(clearOmits(state));
    EXPECT_EQ(folder.read("club.dat")[519], 'Y');
}

}  // namespace
}  // namespace raffolo
