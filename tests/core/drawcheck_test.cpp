/*
 * Checks the draw code: SHA-256 and HMAC, the seeded counter stream that yields numbers from 1 to
 * n, the digest of a database's records, and runPick, which draws people, appends history records
 * and writes a chained log of begin, batch and end entries. checkDrawLog reads that log back with
 * the database, the history and any roster files, and works each draw out again. The tests
 * therefore edit the log, database or history and expect a failing verdict that says where. A draw
 * can also be sealed first: sealDraw keeps a seed file and a commitment, and a later runPick with
 * the public value runs it exactly once.
 */
#include "pick/drawcheck.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <future>
#include <memory>
#include <thread>
#include <map>

#include "crypto/crypto.h"
#include "files/fileerror.h"
#include "drawfixture.h"
#include "peoplefixture.h"
#include "pick/drawjournal.h"
#include "pick/drawlog.h"
#include "pick/drawstream.h"
#include "pick/randompick.h"
#include "pick/resultline.h"
#include "pick/sealeddraw.h"
#include "pick/waitingseals.h"
#include "records/historyrecord.h"
#include "records/programfiles.h"
#include "tempfolder.h"
#include "testing/faultyfilesystem.h"

namespace raffolo {
namespace {

using testing::makePerson;
using testing::numberedPeople;
using testing::Person;
using testing::readPeople;
using testing::rechained;
using testing::TempFolder;
using testing::vectorPeople;
using testing::vectorSeed;
using testing::writePeople;

// The pick date passed to every request, in the form the log's pick-date line carries.
constexpr const char* kToday = "12-13-2026";

std::string hexOf(const Digest& digest) { return toHex(digest); }

TEST(CryptoTest, KnownDigestsAndMacs) {
    EXPECT_EQ(hexOf(sha256("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // HMAC-SHA-256 with the key "Jefe"; the same object twice gives the same.
    HmacSha256 mac(reinterpret_cast<const unsigned char*>("Jefe"), 4);
    const std::string message = "what do ya want for nothing?";
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(hexOf(mac.mac(message.data(), message.size())),
                  "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    // Feeding "a" and then "bc" through update must equal hashing "abc" in one go.
    Sha256 pieces;
    pieces.update("a");
    pieces.update("bc");
    EXPECT_EQ(pieces.finish(), sha256("abc"));
    unsigned char a[32] = {};
    unsigned char b[32] = {};
    // Two calls to the system source must give different 32-byte values.
    systemRandomBytes(a, sizeof a);
    systemRandomBytes(b, sizeof b);
    EXPECT_NE(toHex(a, sizeof a), toHex(b, sizeof b));
}

// The test vectors of docs/draw-algorithm.md.
struct Vector {
    // How many people the vector asks for.
    std::int64_t count;
    // The survey-after the replay uses. 1024 is the value the check derives from the ten vector
    // records, and 1 is a value the program never picks itself.
    std::int64_t surveyAfter;
    // Record numbers drawn, counted from 1 and in draw order. There are fewer than count when the
    // draw runs out: 8 asked gives 7.
    std::vector<std::int64_t> picks;
};
const Vector kVectors[] = {{4, 1024, {6, 1, 10, 9}},
                           {7, 1024, {6, 1, 10, 9, 4, 7, 3}},
                           {8, 1024, {6, 1, 10, 9, 4, 7, 3}},
                           {5, 1, {6, 1, 4, 9, 7}}};

TEST(DrawStreamTest, TestVectors) {
    // HMAC keyed with the kSeedSize bytes of the vector seed.
    HmacSha256 mac(vectorSeed().data(), kSeedSize);
    const unsigned char zero[8] = {};
    EXPECT_EQ(hexOf(mac.mac(zero, 8)),
              "9f0cd9b94097fe4929918d2b8942b34439574261a35dc50163f06c67d4e48899");
    DrawStream tens(vectorSeed());
    std::vector<std::int64_t> got;
    // uniform(10) returns 1 to 10. The two 10s and the absence of any 0 show that the range starts
    // at 1.
    for (int i = 0; i < 12; ++i) got.push_back(tens.uniform(10));
    EXPECT_EQ(got, (std::vector<std::int64_t>{6, 1, 2, 10, 10, 9, 4, 7, 3, 3, 2, 8}));
    DrawStream threes(vectorSeed());
    got.clear();
    // A fresh stream from the same seed, asked for numbers from 1 to 3.
    for (int i = 0; i < 12; ++i) got.push_back(threes.uniform(3));
    EXPECT_EQ(got, (std::vector<std::int64_t>{3, 2, 3, 2, 1, 1, 1, 2, 2, 2, 1, 1}));

    // The ten vector people laid end to end, as the database file holds them.
    const std::string records = testing::recordBytes(testing::makePeople(vectorPeople()));
    EXPECT_EQ(hexOf(drawDigest(records.data(), 10)),
              "41ad4528f37cad35acbc507336e4c5cbfdf5b9d2b2e4ce00da1ad57a792549ab");
    // The digest's lines are the result lines, whatever the fields hold.
    const std::string odd = testing::fullPeople({"Adams", " Lee  Ann ", "", "Zed"});
    // Rebuilds the digest by hand. Each record contributes its Omit byte, then the result line's
    // length as four big-endian bytes, then the line. A 40-byte line gives the bytes 0, 0, 0,
    // 0x28.
    Sha256 reference;
    for (std::size_t i = 0; i < 4; ++i) {
        PersonRecord person;
        std::copy_n(odd.data() + i * kPersonRecordSize, kPersonRecordSize, person.data());
        const std::string line = resultLine(person);
        std::string piece(1, person.data()[kOmitField.offset]);
        for (int shift = 24; shift >= 0; shift -= 8)
            piece += static_cast<char>(static_cast<std::uint32_t>(line.size()) >> shift);
        reference.update(piece + line);
    }
    EXPECT_EQ(drawDigest(odd.data(), 4), reference.finish());
    // Replaying each vector from the record bytes alone must give its record numbers.
    for (const Vector& v : kVectors)
        EXPECT_EQ(replayDraw(vectorSeed(), records.data(), 10, v.count, v.surveyAfter, v.count),
                  v.picks)
            << v.count << " asked, survey after " << v.surveyAfter;
}

// The pick itself draws the vectors' people, and the log it writes checks.
TEST(DrawStreamTest, PickDrawsTheVectors) {
    for (const Vector& v : kVectors) {
        TempFolder folder;
        writePeople(folder.file("people2.dat"), vectorPeople());
        PickRequest request{folder.file("people2.dat"), folder.file("history.dat"), v.count,
                            kToday, vectorSeed(), v.surveyAfter == 1024 ? 0 : v.surveyAfter};
        request.logPath = folder.file("draws.log");
        std::vector<std::string> lines;
        PersonRecord current;
        runPick(request, current, [&](const std::string& line) { lines.push_back(line); });
        std::vector<std::string> expected;
        // Expected lines are the result lines of the vector people at the picked numbers, shifted
        // from 1-based numbers to 0-based indexes.
        for (std::int64_t n : v.picks)
            expected.push_back(resultLine(makePerson(vectorPeople()[static_cast<std::size_t>(n - 1)])));
        EXPECT_EQ(lines, expected) << v.count << " asked";
        // The roster the document gives: the digest's input, named by it.
        const std::string roster =
            folder.read("roster-41ad4528f37cad35acbc507336e4c5cbfdf5b9d2b2e4ce00da1ad57a792549ab.bin");
        // The roster is 438 bytes: one piece per record, each holding the Omit byte, four length
        // bytes and the result line.
        EXPECT_EQ(roster.size(), 438u);
        // The roster opens with record 1's piece: Omit N, length 40, then its line. Every vector
        // draws record 1 second, so that line is expected[1].
        EXPECT_EQ(roster.substr(0, 5 + 40), std::string("N\0\0\0\x28", 5) + expected[1]);
        // The check reads the log the pick just wrote, with the files found from it.
        const DrawLogCheck check = checkDrawLog(systemFiles(), folder.file("draws.log"));
        ASSERT_EQ(check.draws.size(), 1u);
        // survey-after follows from the records; the program never draws with
        // another, and a log that says another fails.
        if (v.surveyAfter == 1024)
            EXPECT_TRUE(check.passed()) << check.draws[0].verdict;
        else
            EXPECT_NE(check.draws[0].verdict.find("gives survey-after 1; it follows from its 10 "
                                                  "records: 1024."),
                      std::string::npos)
                << check.draws[0].verdict;
    }
}

// The chain and fingerprint vectors of docs/draw-algorithm.md: the begin
// entry of its whole log, first in the log.
TEST(DrawLogTest, ChainVector) {
    const std::string begin =
        "draw 1 begin\n"
        "time 2026-12-13T12:00:00Z\n"
        "program Raffolo 1.0\n"
        "algorithm raffolo-draw-1 (HMAC-SHA-256 counter stream)\n"
        "database C:\\club\\people2.dat\n"
        "history C:\\club\\history.dat\n"
        "records 10\n"
        "survey-after 1024\n"
        "digest 41ad4528f37cad35acbc507336e4c5cbfdf5b9d2b2e4ce00da1ad57a792549ab\n"
        "asked 4\n"
        "history-before 0\n"
        "pick-date 12-13-2026\n"
        "commitment 630dcd2966c4336691125448bbb25b4ff412a49c732db2c8abc1b8581bd710dd\n"
        "draws-begun 1\n";
    // The first entry of a log chains from 64 zero hex digits.
    const std::string chain = chainOf(std::string(64, '0'), begin);
    EXPECT_EQ(chain, "16c147c1f18662273e22143b7aae198804e94a95160e02634abb57df90077104");
    // The fingerprint is the chain's first 16 hex digits, in four groups of four.
    EXPECT_EQ(sealFingerprint(chain), "16c1 47c1 f186 6227");
}

// A folder with a logged pick, to check and tamper with.
struct LoggedPick {
    TempFolder folder;
    std::vector<std::string> lines;
    PersonRecord current;

    std::string database() const { return folder.file("people2.dat"); }
    std::string history() const { return folder.file("history.dat"); }
    std::string log() const { return folder.file("draws.log"); }

    // Runs a pick with a fixed seed built from the given number and records each result line in
    // lines. files lets a test count or fail file operations, and keepGoing receives the number of
    // picks accepted and stops the pick once it returns false.
    PickOutcome pick(std::int64_t count, std::uint64_t seed, FileSystem& files = systemFiles(),
                     std::function<bool(std::int64_t)> keepGoing = nullptr) {
        PickRequest request{database(), history(), count, kToday, fixedDrawSeed(seed)};
        request.logPath = log();
        request.files = &files;
        request.progress.advance = std::move(keepGoing);
        // Batches of seven, so a 12-person pick cannot fit in one batch.
        request.picksPerBatch = 7;
        return runPick(request, current, [&](const std::string& line) { lines.push_back(line); });
    }
    DrawLogCheck check() { return checkDrawLog(systemFiles(), log()); }
};

TEST(DrawLogTest, APickIsSealedAndChecksOut) {
    LoggedPick run;
    writePeople(run.database(), numberedPeople(40, "C"));
    // Draws are numbered in the log from 1, so the second pick is draw 2.
    EXPECT_EQ(run.pick(5, 1).draw, 1);
    EXPECT_EQ(run.pick(12, 2).draw, 2);
    const DrawLogCheck check = run.check();
    ASSERT_EQ(check.draws.size(), 2u);
    // Both draws pass, so the second draw's entries chain on from the first draw's.
    EXPECT_TRUE(check.passed());
    EXPECT_EQ(check.draws[0].verdict,
              "Draw 1 checks out: the 5 people drawn follow from its sealed seed and the database "
              "as it was.");
    EXPECT_EQ(check.draws[1].asked, 12);
    EXPECT_EQ(check.draws[1].outcome, "all picked");
    EXPECT_EQ(check.draws[1].database, run.database());

    // What the log holds: the first entry before the draw, the batch before
    // it is written, the last after the run.
    const DrawLogContents log = readDrawLog(systemFiles(), run.log());
    std::vector<std::string> kinds;
    for (const DrawLogEntry& entry : log.entries)
        if (entry.draw == 1) kinds.push_back(entry.kind);
    // Five picks fit one batch of seven, so draw 1 writes exactly a begin, one batch and an end.
    EXPECT_EQ(kinds, (std::vector<std::string>{"begin", "batch", "end"}));
    EXPECT_EQ(log.entries[0].value("asked"), "5");
    EXPECT_EQ(log.entries[0].value("history-before"), "0");
    EXPECT_EQ(log.entries[0].value("records"), "40");
    // history-from is the first history record this draw appends. history-records 1-5 names the
    // five it wrote into an empty history.
    EXPECT_EQ(log.entries[1].value("history-from"), "1");
    EXPECT_EQ(log.entries[2].value("history-records"), "1-5");
    EXPECT_EQ(log.entries[2].value("outcome"), "all picked");
}

// Every change to what a draw rests on makes its check fail and say where.
// Removes the rosters beside the log in `folder`, as a log written before
// they were kept has none: the database alone then decides.
void removeRosters(const std::filesystem::path& folder) {
    // Only files that isRosterFileName accepts are removed. The log, the database and the history
    // stay.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (isRosterFileName(entry.path().filename().string())) std::filesystem::remove(entry.path());
}

TEST(DrawLogTest, TamperingIsCaughtAndNamed) {
    struct Case {
        const char* what;
        std::function<void(LoggedPick&)> tamper;
        const char* verdictHas;
    };
    // A change to the database with no roster beside the log to check the
    // draw against.
    const auto editPerson = [](LoggedPick& run, std::size_t index,
                               const std::function<void(PersonRecord&)>& change) {
        std::vector<PersonRecord> people = readPeople(run.database());
        change(people[index]);
        testing::writePeople(run.database(), people);
        // With the roster gone, the check has to judge the draw by the edited database.
        removeRosters(run.folder.path());
    };
    // Finds the record whose result line is the nth line drawn. If none matches, it returns 0, the
    // first record.
    const auto pickedIndex = [](LoggedPick& run, std::size_t nth) {
        const std::vector<PersonRecord> people = readPeople(run.database());
        for (std::size_t i = 0; i < people.size(); ++i)
            if (resultLine(people[i]) == run.lines[nth]) return i;
        return std::size_t{0};
    };
    const auto replaceInLog = [](LoggedPick& run, const std::string& from, const std::string& to) {
        std::string text = run.folder.read("draws.log");
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, from.size(), to);
        run.folder.write("draws.log", text);
    };
    const Case cases[] = {
        {"a count in the first entry",
         [&](LoggedPick& run) { replaceInLog(run, "asked 5\n", "asked 4\n"); },
         "its begin entry at line 1"},
        {"a seed in the second entry",
         [&](LoggedPick& run) {
             std::string text = run.folder.read("draws.log");
             // Flips the first digit after the first "seed " between 0 and 1. The verdict places
             // that line in the end entry.
             const std::size_t at = text.find("seed ") + 5;
             text[at] = text[at] == '0' ? '1' : '0';
             run.folder.write("draws.log", text);
         },
         "its end entry"},
        {"a picked person's first name",
         [&](LoggedPick& run) {
             editPerson(run, pickedIndex(run, 2),
                        [](PersonRecord& p) { p.setField(PersonField::FirstName, "Zed"); });
         },
         "its 3rd pick, now reads"},
        {"a picked person marked Omit",
         [&](LoggedPick& run) {
             editPerson(run, pickedIndex(run, 0),
                        [](PersonRecord& p) { p.setField(PersonField::Omit, "Y"); });
         },
         "its 1st pick, is now marked Omit"},
        {"someone else marked Omit",
         [&](LoggedPick& run) {
             // other is the lowest record index that none of the five picks holds.
             std::size_t other = 0;
             while (other == pickedIndex(run, 0) || other == pickedIndex(run, 1) ||
                    other == pickedIndex(run, 2) || other == pickedIndex(run, 3) ||
                    other == pickedIndex(run, 4))
                 ++other;
             editPerson(run, other, [](PersonRecord& p) { p.setField(PersonField::Omit, "Y"); });
         },
         "Omit marks or result lines of the database"},
        {"a byte of an appended history record",
         [&](LoggedPick& run) {
             std::string text = run.folder.read("history.dat");
             // Flips the lowest bit of byte 20 in history record 4, one of the five this pick
             // appended.
             text[3 * kHistoryRecordSize + 20] ^= 1;
             run.folder.write("history.dat", text);
         },
         "history record 4 of"},
        {"the seed's commitment and the chain with it",
         [&](LoggedPick& run) {
             // A forger who also recomputes the chain is caught by the commitment.
             std::string text = run.folder.read("draws.log");
             // The commitment is changed and the log re-chained, so every chain matches and only
             // the commitment disagrees with the seed.
             const std::size_t at = text.find("commitment ") + 11;
             text[at] = text[at] == 'a' ? 'b' : 'a';
             run.folder.write("draws.log", rechained(text));
         },
         "its seed is not the one sealed before the draw"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoggedPick run;
        std::vector<Person> people = numberedPeople(30, "C");
        // Record 5 is marked Omit before the pick, so the draw runs with one person excluded.
        people[4].omit = "Y";
        writePeople(run.database(), people);
        run.pick(5, 3);
        // Each case starts from a log that checks out, so the failure below comes from the change
        // alone.
        ASSERT_TRUE(run.check().passed());
        c.tamper(run);
        const DrawLogCheck check = run.check();
        ASSERT_EQ(check.draws.size(), 1u);
        EXPECT_FALSE(check.draws[0].passed);
        EXPECT_NE(check.draws[0].verdict.find(c.verdictHas), std::string::npos)
            << check.draws[0].verdict;
    }
}

TEST(DrawLogTest, RemovedEntryBreaksTheChain) {
    LoggedPick run;
    writePeople(run.database(), numberedPeople(20, "C"));
    run.pick(3, 1);
    run.pick(3, 2);
    run.pick(3, 3);
    // Draw 2 taken out whole: draw 3's first entry no longer follows.
    std::string text = run.folder.read("draws.log");
    const std::size_t from = text.find("draw 2 begin");
    const std::size_t to = text.find("draw 3 begin");
    // Cuts everything from draw 2's begin up to draw 3's begin, which is all of draw 2's entries.
    text.erase(from, to - from);
    run.folder.write("draws.log", text);
    const DrawLogCheck check = run.check();
    ASSERT_EQ(check.draws.size(), 2u);
    // Draw 1 still passes. Draw 3, now the second one checked, fails because its begin no longer
    // chains from what precedes it.
    EXPECT_TRUE(check.draws[0].passed);
    EXPECT_FALSE(check.draws[1].passed);
    EXPECT_NE(check.draws[1].verdict.find("has been changed, or an entry before it removed"),
              std::string::npos);
}

// An entry cut short by a stop, and text that is no entry at all, stay
// where they stand; the next pick writes after them, and the check reports
// them there.
TEST(DrawLogTest, ATornEntryAndForeignTextAreKept) {
    LoggedPick run;
    writePeople(run.database(), numberedPeople(20, "C"));
    run.pick(2, 1);
    // Appends the start of a draw 2 begin entry, cut off in the middle of a line.
    const std::string torn = run.folder.read("draws.log") + "draw 2 begin\ntime 2026-";
    run.folder.write("draws.log", torn);
    // The torn entry does not count as a draw begun, so the next pick is still draw 2.
    EXPECT_EQ(run.pick(2, 2).draw, 2);
    // The torn text stays byte for byte where it was, and the new entries follow it.
    EXPECT_EQ(run.folder.read("draws.log").compare(0, torn.size(), torn), 0);
    DrawLogCheck check = run.check();
    ASSERT_EQ(check.draws.size(), 2u);
    EXPECT_TRUE(check.draws[1].passed) << check.draws[1].verdict;
    // The torn text is reported once, as a problem of the log rather than as a draw.
    ASSERT_EQ(check.problems.size(), 1u);
    EXPECT_NE(check.problems[0].find("are not a whole entry (the first reads \"draw 2 begin\")"),
              std::string::npos)
        << check.problems[0];

    // Free text at the end is kept the same way, and the next pick reports it in logKeptText.
    const std::string foreign = run.folder.read("draws.log") + "notes of the day\n";
    run.folder.write("draws.log", foreign);
    const PickOutcome third = run.pick(2, 3);
    EXPECT_EQ(third.draw, 3);
    EXPECT_NE(third.logKeptText.find("ends with text that is not a whole entry"), std::string::npos);
    EXPECT_EQ(run.folder.read("draws.log").compare(0, foreign.size(), foreign), 0);
    check = run.check();
    ASSERT_EQ(check.draws.size(), 3u);
    for (const DrawCheck& draw : check.draws) EXPECT_TRUE(draw.passed) << draw.verdict;
    // There are two problems now: the torn entry and the free text.
    EXPECT_EQ(check.problems.size(), 2u);
}

// The auditor's copy: the check reads the folder it is given, never the
// paths the log names. A folder copied whole and the original removed
// checks out as the original did; a copy changed fails while the original
// is intact.
TEST(DrawLogTest, TheAuditorsCopyIsWhatIsChecked) {
    const auto verdicts = [](const DrawLogCheck& check) {
        std::vector<std::string> lines;
        for (const DrawCheck& d : check.draws) lines.push_back(d.verdict);
        return lines;
    };
    // directory_iterator does not descend into subfolders, and the folders copied here hold only
    // files.
    const auto copyFolder = [](const TempFolder& from, const TempFolder& to) {
        for (const auto& entry : std::filesystem::directory_iterator(from.path()))
            to.write(entry.path().filename().string(),
                     from.read(entry.path().filename().string()));
    };
    std::vector<std::string> original;
    TempFolder auditor;
    {
        LoggedPick run;
        std::vector<Person> people = numberedPeople(30, "C");
        people[6].omit = "Y";
        writePeople(run.database(), people);
        run.pick(5, 1);
        // A second database of the folder, by its own name.
        writePeople(run.folder.file("club.dat"), numberedPeople(12, "K"));
        // A second draw from club.dat, written to the same log and history as the first.
        PickRequest club{run.folder.file("club.dat"), run.history(), 4, kToday, fixedDrawSeed(2)};
        club.logPath = run.log();
        runPick(club, run.current, [](const std::string&) {});
        original = verdicts(run.check());
        ASSERT_TRUE(run.check().passed());
        copyFolder(run.folder, auditor);
    }
    // The original is gone.
    const DrawLogCheck copy = checkDrawLog(systemFiles(), drawCheckFilesIn(auditor.path().string()));
    EXPECT_TRUE(copy.passed());
    EXPECT_EQ(verdicts(copy), original);
    ASSERT_EQ(copy.draws.size(), 2u);
    EXPECT_EQ(copy.draws[1].databaseRead, auditor.file("club.dat"));
    // filesRead lists the log, the history, then each database in draw order.
    EXPECT_EQ(copy.filesRead, (std::vector<std::string>{auditor.file("draws.log"),
                                                         auditor.file("history.dat"),
                                                         auditor.file("people2.dat"),
                                                         auditor.file("club.dat")}));
    // The logged path stays information.
    EXPECT_NE(copy.draws[0].database, copy.draws[0].databaseRead);

    // A copy with an Omit mark changed fails, the original beside it intact
    // (the copy has no roster to check the draw against).
    LoggedPick run;
    writePeople(run.database(), numberedPeople(30, "C"));
    run.pick(5, 3);
    TempFolder changed;
    copyFolder(run.folder, changed);
    // With the rosters removed, the copy's database alone decides the verdict.
    removeRosters(changed.path());
    std::vector<PersonRecord> people = readPeople(changed.file("people2.dat"));
    // Marks Omit on the first person whose result line was not drawn.
    for (PersonRecord& p : people)
        if (std::find(run.lines.begin(), run.lines.end(), resultLine(p)) == run.lines.end()) {
            p.setField(PersonField::Omit, "Y");
            break;
        }
    testing::writePeople(changed.file("people2.dat"), people);
    // The original still passes, while the copy fails with a verdict that names the copy's
    // database file.
    EXPECT_TRUE(run.check().passed());
    const DrawLogCheck check = checkDrawLog(systemFiles(), changed.file("draws.log"));
    ASSERT_EQ(check.draws.size(), 1u);
    EXPECT_FALSE(check.draws[0].passed);
    EXPECT_NE(check.draws[0].verdict.find(changed.file("people2.dat")), std::string::npos)
        << check.draws[0].verdict;

    // A database the folder does not hold cannot be checked, and says which
    // file it looked for.
    std::filesystem::remove(changed.file("people2.dat"));
    const DrawLogCheck missing = checkDrawLog(systemFiles(), changed.file("draws.log"));
    ASSERT_EQ(missing.draws.size(), 1u);
    EXPECT_TRUE(missing.draws[0].databaseMissing);
    EXPECT_TRUE(missing.draws[0].uncheckable);
    EXPECT_EQ(missing.draws[0].verdict,
              "Draw 1 cannot be checked: the database " + changed.file("people2.dat") +
                  " is not there (the draw was made from " + run.database() + ").");
    // Named explicitly, any file serves.
    DrawCheckFiles named = drawCheckFilesIn(changed.path().string());
    // Pointed at the original database, the copy's check passes again.
    named.database = run.database();
    EXPECT_TRUE(checkDrawLog(systemFiles(), named).passed());
}

// Everything in the log that follows from other values is worked out again:
// a log re-chained after any of them was changed fails, naming the entry
// and its line; so does a history record no draw appended.
TEST(DrawLogTest, ValuesThatFollowAreRecomputed) {
    struct Case {
        const char* what;
        std::function<std::string(std::string)> forge;  // the log, re-chained after
        const char* has;
    };
    // Replaces the `nth` (from 0) occurrence of `from` in `text`.
    const auto replaced = [](std::string text, const std::string& from, const std::string& to,
                             int nth = 0) {
        std::size_t at = text.find(from);
        while (at != std::string::npos && nth-- > 0) at = text.find(from, at + 1);
        // A missing text fails the test but returns the log unchanged.
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    };
    // Cuts out one whole entry, from its header line through the end of its chain line.
    const auto entryOf = [](const std::string& text, const std::string& header) {
        const std::size_t from = text.find(header);
        const std::size_t chain = text.find("\nchain ", from);
        return text.substr(from, text.find('\n', chain + 1) + 1 - from);
    };
    // Some changes appear twice: one case checks that the entry and line are named, the other that
    // the reason is given.
    const Case cases[] = {
        {"survey-after 1024 to 1",
         [&](std::string log) { return replaced(log, "survey-after 1024\n", "survey-after 1\n"); },
         "its begin entry at line 1 of"},
        {"survey-after 1024 to 1, named",
         [&](std::string log) { return replaced(log, "survey-after 1024\n", "survey-after 1\n"); },
         "gives survey-after 1; it follows from its 30 records: 1024."},
        {"a gap in the draw numbers",
         [&](std::string log) {
             // Draw 2 is renamed draw 3 in all three of its entries, with its three draws-begun
             // lines raised to match, leaving a gap after draw 1.
             for (const char* kind : {"begin", "batch", "end"})
                 log = replaced(log, std::string("draw 2 ") + kind, std::string("draw 3 ") + kind);
             for (int i = 0; i < 3; ++i) log = replaced(log, "draws-begun 2\n", "draws-begun 3\n");
             return log;
         },
         "starts draw 3, but the last draw begun before it is draw 1"},
        {"draws-begun changed",
         [&](std::string log) { return replaced(log, "draws-begun 1\n", "draws-begun 2\n", 2); },
         "its end entry at line"},
        {"draws-begun changed, named",
         [&](std::string log) { return replaced(log, "draws-begun 1\n", "draws-begun 2\n", 2); },
         "says draws-begun 2; after the entry before it, it can only be 1."},
        {"a second end entry",
         [&](std::string log) { return log + entryOf(log, "draw 2 end"); },
         "is a second end entry of the draw"},
        {"an entry of an unknown kind",
         [&](std::string log) {
             // Inserts a note entry before draw 1's batch. Its zero chain is replaced when the log
             // is re-chained.
             const std::string note = "draw 1 note\nsaid nothing\ndraws-begun 1\nchain " +
                                      std::string(64, '0') + "\n";
             return replaced(log, "draw 1 batch", note + "draw 1 batch");
         },
         "is of a kind a draw log does not hold (\"note\")"},
        {"the algorithm of a draw not sealed",
         [&](std::string log) {
             // Draw 1's begin entry names an algorithm other than kDrawAlgorithmName, and the
             // verdict quotes it.
             return replaced(log, std::string("algorithm ") + kDrawAlgorithmName,
                             "algorithm raffolo-draw-0 (a counter)");
         },
         "names the algorithm \"raffolo-draw-0 (a counter)\""},
        {"a begin entry after the batch",
         [&](std::string log) {
             // Draw 2's begin entry is moved to just before its end entry, after its batch.
             const std::string begin = entryOf(log, "draw 2 begin");
             log = replaced(log, begin, "");
             return replaced(log, "draw 2 end", begin + "draw 2 end");
         },
         "comes before the draw's begin entry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoggedPick run;
        writePeople(run.database(), numberedPeople(30, "C"));
        run.pick(5, 1);
        run.pick(3, 2);
        ASSERT_TRUE(run.check().passed());
        // Each forged log is re-chained, so the chain cannot catch the change and the recomputed
        // values must.
        run.folder.write("draws.log", rechained(c.forge(run.folder.read("draws.log"))));
        const DrawLogCheck check = run.check();
        EXPECT_FALSE(check.passed());
        std::string all;
        // Verdicts and problems are gathered together, since some changes are reported as problems
        // of the log.
        for (const DrawCheck& d : check.draws) all += d.verdict + "\n";
        for (const std::string& p : check.problems) all += p + "\n";
        EXPECT_NE(all.find(c.has), std::string::npos) << all;
    }

    // A history record no draw appended, after the log's first entry.
    LoggedPick run;
    writePeople(run.database(), numberedPeople(30, "C"));
    run.pick(5, 1);
    const std::string history = run.folder.read("history.dat");
    // Appends a copy of history record 2 after the five that draw 1 wrote. It becomes record 6,
    // appended before draw 2 begins.
    run.folder.write("history.dat", history + history.substr(kHistoryRecordSize, kHistoryRecordSize));
    run.pick(2, 2);
    const DrawLogCheck check = run.check();
    EXPECT_FALSE(check.passed());
    // Both draws still pass. The extra record is reported only among the log's problems.
    EXPECT_TRUE(check.draws[0].passed && check.draws[1].passed);
    EXPECT_EQ(check.problems, std::vector<std::string>{"History record 6 of " + run.history() +
                                                       " was appended after the log's first draw "
                                                       "began, but no draw of the log appended it."});
    // Records from before the log are not its business.
    LoggedPick earlier;
    writePeople(earlier.database(), numberedPeople(30, "C"));
    // Two history records written before the log's first draw are not checked against it.
    earlier.folder.write("history.dat", history.substr(0, 2 * kHistoryRecordSize));
    earlier.pick(3, 4);
    EXPECT_TRUE(earlier.check().passed()) << earlier.check().draws[0].verdict;
}

// No value of a log makes its check run on: a survey-after far beyond the
// database, re-chained, fails at once instead of drawing for ever.
TEST(DrawLogTest, AHostileSurveyAfterChecksInBoundedTime) {
    // Shared with the detached thread, so the folder and the result stay valid even if the check
    // never returns.
    auto run = std::make_shared<LoggedPick>();
    writePeople(run->database(), vectorPeople());
    // Seven people can be drawn: asked for eight, the draw runs out.
    run->pick(8, 5);
    ASSERT_TRUE(run->check().passed()) << run->check().draws[0].verdict;
    std::string log = run->folder.read("draws.log");
    // 18 is the length of "survey-after 1024\n". It is replaced by the largest 64-bit signed
    // value.
    log.replace(log.find("survey-after 1024\n"), 18, "survey-after 9223372036854775807\n");
    run->folder.write("draws.log", rechained(log));
    auto done = std::make_shared<std::promise<DrawLogCheck>>();
    std::future<DrawLogCheck> result = done->get_future();
    const auto started = std::chrono::steady_clock::now();
    // On a thread of its own, so that a check that never ends fails the test
    // instead of hanging it.
    std::thread([run, done] { done->set_value(run->check()); }).detach();
    // Twenty seconds only bounds a hang. The limit that counts is the two seconds checked below.
    ASSERT_EQ(result.wait_for(std::chrono::seconds(20)), std::future_status::ready)
        << "the check ran on for 20 seconds";
    const auto took = std::chrono::steady_clock::now() - started;
    const DrawLogCheck check = result.get();
    ASSERT_EQ(check.draws.size(), 1u);
    EXPECT_FALSE(check.draws[0].passed);
    // The verdict quotes the survey-after it refused.
    EXPECT_NE(check.draws[0].verdict.find("survey-after 9223372036854775807"), std::string::npos)
        << check.draws[0].verdict;
    EXPECT_LT(took, std::chrono::seconds(2));
}

// A cancelled pick checks out for what it picked.
TEST(DrawLogTest, ACancelledPickChecksOut) {
    LoggedPick run;
    writePeople(run.database(), numberedPeople(20, "C"));
    // keepGoing returns false once two picks are accepted, so the pick ends early as Stopped.
    EXPECT_EQ(run.pick(6, 3, systemFiles(), [](std::int64_t accepted) { return accepted < 2; }).kind,
              PickOutcome::Kind::Stopped);
    const DrawLogCheck check = run.check();
    ASSERT_EQ(check.draws.size(), 1u);
    EXPECT_TRUE(check.draws[0].passed) << check.draws[0].verdict;
    // The end entry records the outcome as stopped, and the check still passes for the picks made.
    EXPECT_EQ(check.draws[0].outcome, "stopped");
}

// The log is written before anything is drawn: when it cannot be, nothing
// is. After the picks, a failure leaves them made but unconfirmed.
TEST(DrawLogTest, LogFailures) {
    // Every operation of a clean run fails in turn; a failure of an
    // operation on the log before the first entry is on file draws nothing.
    int operations = 0;
    {
        LoggedPick run;
        writePeople(run.database(), numberedPeople(10, "C"));
        // A first run with no failure counts the file operations a clean pick makes.
        testing::FaultyFileSystem faults(systemFiles());
        run.pick(3, 1, faults);
        operations = faults.operationCount();
    }
    int refused = 0;
    int unconfirmed = 0;
    // Each operation of that count is failed in turn with ENOSPC, in a fresh folder.
    for (int n = 1; n <= operations; ++n) {
        SCOPED_TRACE("operation " + std::to_string(n));
        LoggedPick run;
        writePeople(run.database(), numberedPeople(10, "C"));
        testing::FaultyFileSystem faults(systemFiles());
        faults.failOperation(n, ENOSPC);
        PickOutcome outcome;
        try {
            outcome = run.pick(3, 1, faults);
        } catch (const FileError& error) {
            // With no lines shown and no history file, the failure came before the pick wrote
            // anything.
            if (run.lines.empty() && !run.folder.exists("history.dat")) continue;
            // A failure on the log while it still holds no entry must leave the history empty and
            // every person's times picked at 0.
            if (error.path() == run.log() && readDrawLog(systemFiles(), run.log()).entries.empty()) {
                ++refused;
                EXPECT_EQ(run.folder.size("history.dat"), 0u);
                for (const PersonRecord& p : readPeople(run.database())) EXPECT_EQ(p.timesPicked(), 0);
            }
            continue;
        }
        // A failure after the picks leaves all three lines shown, and unconfirmed names the log as
        // the file that failed.
        if (outcome.unconfirmed) {
            ++unconfirmed;
            EXPECT_EQ(outcome.unconfirmed->path(), run.log());
            EXPECT_EQ(run.lines.size(), 3u);
        }
    }
    // Both kinds of failure must occur at least once, so the loop reached both the start and the
    // end of the pick.
    EXPECT_GT(refused, 0);
    EXPECT_GT(unconfirmed, 0);
}

// The public value as the stream's key takes it, whatever the way it was
// typed.
TEST(SealedDrawTest, PublicValues) {
    struct Case {
        const char* typed;
        std::int64_t numbers;
        const char* canonical;  // empty when refused
        const char* problemHas;
    };
    // The canonical form sorts the numbers by value, drops leading zeros and ends each number with
    // a dot, then a slash. So "34, 12, 03" gives 3.12.34./ and "100 99" gives 99.100./.
    const Case cases[] = {
        {"34, 12, 03", 3, "3.12.34./", ""},
        {" 3-12-34 ", 3, "3.12.34./", ""},
        {"0 00 7", 3, "0.0.7./", ""},
        {"100 99", 2, "99.100./", ""},
        {"12 34", 3, "", "must have 3 numbers; 2 were typed"},
        {"", 1, "", "must have 1 number; 0 were typed"},
        {"12 and 34", 2, "", "Type only the numbers"},
        {"1234567890123456789", 1, "", "at most 18 digits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const PublicValue value = publicValue(c.typed, c.numbers);
        EXPECT_EQ(value.canonical, c.canonical);
        // An empty problemHas is found at 0 in any string, so accepted values pass this line and
        // rely on the next one.
        EXPECT_NE(value.problem.find(c.problemHas), std::string::npos) << value.problem;
        // A problem is given exactly when no canonical form is.
        EXPECT_EQ(value.problem.empty(), *c.canonical != '\0');
    }
}

// The sealed draw's test vector of docs/draw-algorithm.md.
TEST(SealedDrawTest, TestVector) {
    const std::string records = testing::recordBytes(testing::makePeople(vectorPeople()));
    // The stream key is built from the seed, the canonical public value, the records' digest and
    // the number asked.
    const DrawSeed key =
        sealedStreamKey(vectorSeed(), "3.12.34./", drawDigest(records.data(), 10), 4);
    EXPECT_EQ(toHex(key.data(), key.size()),
              "07a73d0495722c30b319552bf7fa1e26fe52d7851daea656573940a3f6f2c347");
    // Replaying with that key gives 1, 3, 10, 4 instead of the unsealed stream's 6, 1, 10, 9.
    EXPECT_EQ(replayDraw(key, records.data(), 10, 4, 1024, 4),
              (std::vector<std::int64_t>{1, 3, 10, 4}));
}

// A folder with a draw of the vectors' people sealed in advance.
struct SealedFolder {
    TempFolder folder;
    std::vector<std::string> lines;
    PersonRecord current;

    std::string database() const { return folder.file("people2.dat"); }
    std::string log() const { return folder.file("draws.log"); }

    SealedFolder() { writePeople(database(), vectorPeople()); }
    // Seals a draw of count people that waits for a public value of 3 numbers.
    SealedDraw seal(std::int64_t count = 4) {
        SealRequest request{database(), folder.file("history.dat"), log(), count,
                            "the three numbers of the club's lottery", 3, vectorSeed()};
        return sealDraw(request);
    }
    // fixedDrawSeed(99) is passed, yet the picks follow the sealed seed, as the vector lines
    // expected below show.
    PickOutcome run(std::int64_t draw, const std::string& value, std::int64_t count = 4,
                    const std::string& database = "") {
        PickRequest request{database.empty() ? this->database() : database,
                            folder.file("history.dat"), count, kToday, fixedDrawSeed(99)};
        request.logPath = log();
        request.sealedDraw = draw;
        request.publicValue = value;
        return runPick(request, current, [&](const std::string& line) { lines.push_back(line); });
    }
    DrawLogCheck check() { return checkDrawLog(systemFiles(), log()); }
};

// Sealed, it waits and checks; run with its public value, it draws the
// vector's people, checks out, and cannot be run again.
TEST(SealedDrawTest, SealRunCheckOnce) {
    SealedFolder sealed;
    const SealedDraw seal = sealed.seal();
    EXPECT_EQ(seal.draw, 1);
    EXPECT_EQ(seal.asked, 4);
    EXPECT_EQ(seal.records, 10);
    EXPECT_EQ(seal.publicNumbers, 3);
    // 19 characters: 16 hex digits in four groups, with three spaces between them.
    EXPECT_EQ(seal.fingerprint.size(), 19u);
    // The same commitment that the chain vector's begin entry carries.
    EXPECT_EQ(seal.commitment, "630dcd2966c4336691125448bbb25b4ff412a49c732db2c8abc1b8581bd710dd");
    EXPECT_FALSE(seal.run);
    DrawLogCheck check = sealed.check();
    ASSERT_EQ(check.draws.size(), 1u);
    EXPECT_TRUE(check.draws[0].waiting);
    EXPECT_TRUE(check.passed());
    EXPECT_NE(check.draws[0].verdict.find(seal.fingerprint), std::string::npos);
#ifndef _WIN32
    // The seed waits readable by its owner only.
    EXPECT_EQ(std::filesystem::status(sealed.folder.file("seal-630dcd2966c43366.key")).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
#endif

    const PickOutcome outcome = sealed.run(1, "34, 12, 03");
    EXPECT_EQ(outcome.kind, PickOutcome::Kind::Picked);
    EXPECT_EQ(outcome.draw, 1);
    std::vector<std::string> expected;
    for (std::int64_t n : {1, 3, 10, 4})
        expected.push_back(resultLine(makePerson(vectorPeople()[static_cast<std::size_t>(n - 1)])));
    EXPECT_EQ(sealed.lines, expected);
    // Running the draw removes its seed file.
    EXPECT_FALSE(sealed.folder.exists("seal-630dcd2966c43366.key"));
    check = sealed.check();
    ASSERT_EQ(check.draws.size(), 1u);
    EXPECT_TRUE(check.draws[0].passed) << check.draws[0].verdict;
    EXPECT_FALSE(check.draws[0].waiting);
    EXPECT_EQ(check.draws[0].fingerprint, seal.fingerprint);
    // entries[0] is the seal's entry, and the run's begin entry comes next.
    const DrawLogEntry begin = readDrawLog(systemFiles(), sealed.log()).entries[1];
    EXPECT_EQ(begin.kind, "begin");
    EXPECT_EQ(begin.value("public-value"), "3.12.34./");

    // A second run is refused before anything is written, so the history stays byte for byte.
    const std::string before = sealed.folder.read("history.dat");
    try {
        sealed.run(1, "34, 12, 03");
        ADD_FAILURE() << "a sealed draw ran twice";
    } catch (const FileError& error) {
        EXPECT_NE(error.reason().find("has already been run"), std::string::npos) << error.reason();
        EXPECT_EQ(error.kind(), FileError::Kind::Refused);
    }
    // The refusal leaves the log checking out as before.
    EXPECT_EQ(sealed.folder.read("history.dat"), before);
    EXPECT_TRUE(sealed.check().passed());
}

// A sealed draw runs only as sealed; a refusal draws nothing and logs
// nothing. The error tells a rule's refusal from a missing or damaged seed.
TEST(SealedDrawTest, RefusalsDrawNothing) {
    using Kind = FileError::Kind;
    struct Case {
        const char* what;
        std::function<PickOutcome(SealedFolder&)> run;
        const char* reasonHas;
        // Most refusals are of kind Refused. A missing seed is Failure and an overwritten one is
        // Damaged.
        Kind kind = Kind::Refused;
    };
    const Case cases[] = {
        {"the database changed",
         [](SealedFolder& f) {
             std::vector<Person> people = vectorPeople();
             // Marking record 4 Omit keeps the count at 10 but changes what the records digest to.
             people[3].omit = "Y";
             writePeople(f.database(), people);
             return f.run(1, "3 12 34");
         },
         "It has changed since Draw 1 was sealed"},
        {"a record added",
         [](SealedFolder& f) {
             std::vector<Person> people = vectorPeople();
             people.push_back(people[0]);
             writePeople(f.database(), people);
             return f.run(1, "3 12 34");
         },
         "it holds 11 records now, 10 when sealed"},
        {"another database",
         [](SealedFolder& f) {
             writePeople(f.folder.file("other.dat"), vectorPeople());
             return f.run(1, "3 12 34", 4, f.folder.file("other.dat"));
         },
         "was sealed for the database"},
        {"too few numbers", [](SealedFolder& f) { return f.run(1, "3 12"); },
         "must have 3 numbers"},
        {"another count", [](SealedFolder& f) { return f.run(1, "3 12 34", 5); },
         "was sealed to pick 4 people, not 5"},
        {"the seed lost",
         [](SealedFolder& f) {
             systemFiles().removeFile(f.folder.file("seal-630dcd2966c43366.key"));
             return f.run(1, "3 12 34");
         },
         "is not there", Kind::Failure},
        {"the seed overwritten",
         [](SealedFolder& f) {
             f.folder.write("seal-630dcd2966c43366.key", "not a seed\n");
             return f.run(1, "3 12 34");
         },
         "It is not a sealed draw's seed", Kind::Damaged},
        {"no such sealed draw", [](SealedFolder& f) { return f.run(2, "3 12 34"); },
         "holds no draw 2 sealed in advance"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SealedFolder sealed;
        sealed.seal();
        const std::string log = sealed.folder.read("draws.log");
        try {
            c.run(sealed);
            ADD_FAILURE() << "ran";
        } catch (const FileError& error) {
            EXPECT_NE(error.reason().find(c.reasonHas), std::string::npos) << error.reason();
            EXPECT_EQ(error.kind(), c.kind);
        }
        EXPECT_TRUE(sealed.lines.empty());
        // Nothing was drawn, so the history is either absent or empty.
        EXPECT_TRUE(!sealed.folder.exists("history.dat") || sealed.folder.size("history.dat") == 0);
        // A refusal leaves the log byte for byte as the seal left it.
        EXPECT_EQ(sealed.folder.read("draws.log"), log);
    }
}

// A run that does not follow from its seal fails the check, even with the
// chain forged afresh.
TEST(SealedDrawTest, ARunUnlikeItsSealFails) {
    // In each case the first pair is the text in the run's entry and its replacement, and the
    // second pair's first item is the phrase the verdict must hold.
    const std::pair<const char*, const char*> cases[][2] = {
        {{"public-value 3.12.34./", "public-value 3.12.35./"}, {"gives record", ""}},
        {{"public-value 3.12.34./", "public-value 34.12.3./"}, {"is not 3 numbers", ""}},
        {{"asked 4\n", "asked 3\n"}, {"the seal has asked \"4\", the run \"3\"", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0].second);
        SealedFolder sealed;
        sealed.seal();
        sealed.run(1, "3 12 34");
        std::string text = sealed.folder.read("draws.log");
        // The run's entry, not the seal's.
        const std::size_t at = text.find(c[0].first, text.find("draw 1 begin"));
        ASSERT_NE(at, std::string::npos);
        text.replace(at, std::string_view(c[0].first).size(), c[0].second);
        // Re-chained, so that only the recomputed values can show the change.
        sealed.folder.write("draws.log", rechained(text));
        const DrawLogCheck check = sealed.check();
        ASSERT_EQ(check.draws.size(), 1u);
        EXPECT_FALSE(check.draws[0].passed);
        EXPECT_NE(check.draws[0].verdict.find(c[1].first), std::string::npos)
            << check.draws[0].verdict;
    }
}

// The rules stated at sealing: a value that breaks one is refused, naming
// it, and the seal keeps waiting; a value that keeps them runs. Rules that
// cannot hold are refused at sealing; a range reads as typed.
TEST(SealedDrawTest, ThePublicValuesRules) {
    // Numbers from 1 to 49, all different.
    const PublicLimits lotto{1, 49, true};
    struct Case {
        const char* typed;
        const char* refusalHas;  // empty: it runs
    };
    const Case cases[] = {
        {"4 11 19", ""},
        {"4 11 11", "11 is there more than once, but the numbers must all be different"},
        {"4 11 450", "450 is above the highest number allowed, 49"},
        {"0 11 19", "0 is below the lowest number allowed, 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const bool runs = *c.refusalHas == '\0';
        SealedFolder sealed;
        SealRequest request{sealed.database(), sealed.folder.file("history.dat"), sealed.log(), 4,
                            "the club's three numbers", 3, vectorSeed()};
        request.publicLimits = lotto;
        // The seal returns the limits it stored, and the log carries them as three lines.
        EXPECT_EQ(sealDraw(request).publicLimits, lotto);
        const std::string log = sealed.folder.read("draws.log");
        EXPECT_NE(log.find("public-lowest 1\npublic-highest 49\npublic-all-different yes\n"),
                  std::string::npos);
        if (runs) {
            EXPECT_EQ(sealed.run(1, c.typed).picked, 4);
            EXPECT_TRUE(sealed.check().passed());
            continue;
        }
        try {
            sealed.run(1, c.typed);
            ADD_FAILURE() << "ran";
        } catch (const FileError& error) {
            EXPECT_NE(error.reason().find(c.refusalHas), std::string::npos) << error.reason();
        }
        // A refused value leaves the log unchanged and the draw still waiting.
        EXPECT_EQ(sealed.folder.read("draws.log"), log);
        EXPECT_TRUE(sealed.check().draws[0].waiting);
    }

    const std::pair<PublicLimits, const char*> unsealable[] = {
        {{50, 49, false}, "is above the highest"},
        {{1, 2, true}, "fewer than 3 different numbers"},
    };
    for (const auto& [limits, problem] : unsealable) {
        SealedFolder sealed;
        SealRequest request{sealed.database(), sealed.folder.file("history.dat"), sealed.log(), 4,
                            "the club's three numbers", 3, vectorSeed()};
        request.publicLimits = limits;
        try {
            sealDraw(request);
            ADD_FAILURE() << "sealed";
        } catch (const FileError& error) {
            EXPECT_NE(error.reason().find(problem), std::string::npos) << error.reason();
        }
        // A refused seal writes no log at all.
        EXPECT_FALSE(sealed.folder.exists("draws.log"));
    }

    using Range = std::optional<std::pair<std::int64_t, std::int64_t>>;
    // A hyphen, "to" in any case, or a comma may stand between the two numbers. A missing second
    // number, or another word, gives no range.
    EXPECT_EQ(readNumberRange("1-49"), Range({1, 49}));
    EXPECT_EQ(readNumberRange(" 1 To 49 "), Range({1, 49}));
    EXPECT_EQ(readNumberRange("1, 49"), Range({1, 49}));
    EXPECT_EQ(readNumberRange("1 to"), Range());
    EXPECT_EQ(readNumberRange("1 or 49"), Range());
    EXPECT_EQ(publicRulesText(6, lotto), "6 numbers, each from 1 to 49, all different");
    EXPECT_EQ(publicRulesText(1, {}), "1 number");
}

// The seals a change could break: the log is read again only once it has
// grown, a seal counts only while its database still matches it, and a
// change to a record breaks one only through its Omit mark or result line.
TEST(SealedDrawTest, WaitingSealsAreWatchedCheaply) {
    SealedFolder sealed;
    const SealedDraw seal = sealed.seal();
    testing::FaultyFileSystem counted(systemFiles());
    WaitingSealWatch watch;
    const std::string other = sealed.folder.file("other.dat");
    // No seal names other.dat, so nothing matches. This first call reads the whole log.
    EXPECT_TRUE(watch.matchingSeals(counted, sealed.log(), other).empty());
    const int firstRead = counted.operationCount();
    counted.clear();
    EXPECT_TRUE(watch.matchingSeals(counted, sealed.log(), other).empty());
    // With the log unchanged, the second call makes fewer operations than the first.
    EXPECT_LT(counted.operationCount(), firstRead);
    EXPECT_LE(counted.operationCount(), 2);  // the log opened for its length, closed

    const std::vector<SealedDraw> atStake =
        watch.matchingSeals(systemFiles(), sealed.log(), sealed.database());
    ASSERT_EQ(atStake.size(), 1u);
    EXPECT_EQ(atStake[0].fingerprint, seal.fingerprint);
    std::vector<Person> people = vectorPeople();
    people.push_back(people[0]);
    writePeople(sealed.database(), people);
    // An eleventh record means the database no longer matches its seal, and sealStanding agrees.
    EXPECT_TRUE(watch.matchingSeals(systemFiles(), sealed.log(), sealed.database()).empty());
    EXPECT_FALSE(sealStanding(systemFiles(), seal).matches);
    // A second seal, of the database as it is now: the log has grown.
    SealRequest again{sealed.database(), sealed.folder.file("history.dat"), sealed.log(), 2,
                      "the club's three numbers", 3, fixedDrawSeed(5)};
    // A second seal, of the 11-record database, makes the log grow, so the watch reads it again
    // and finds this seal.
    sealDraw(again);
    EXPECT_EQ(watch.matchingSeals(systemFiles(), sealed.log(), sealed.database()).size(), 1u);

    PersonRecord before = makePerson(vectorPeople()[0]);
    // Each field is paired with whether changing it breaks a seal: address and notes do not, while
    // Omit, last name and zip do.
    const std::pair<PersonField, const char*> changes[] = {
        {PersonField::Address1, ""}, {PersonField::Notes, ""}, {PersonField::Omit, "x"},
        {PersonField::LastName, "x"}, {PersonField::Zip, "x"}};
    for (const auto& [field, breaks] : changes) {
        PersonRecord after = before;
        after.setField(field, "Z");
        EXPECT_EQ(changesDrawInputs(before, after), *breaks != '\0') << static_cast<int>(field);
    }
}

}  // namespace
}  // namespace raffolo
