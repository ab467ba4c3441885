#include "exchange/importpeople.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include "exchange/valuereader.h"
#include "exchangeticks.h"
#include "testing/faultyfilesystem.h"
#include "peoplefixture.h"
#include "text/fixedtext.h"
#include "text/nearestletters.h"
#include "records/recordfile.h"
#include "tempfolder.h"

namespace raffolo {
namespace {

using testing::makePerson;
using testing::TempFolder;
using testing::ticksOf;

ExchangeTicks firstTicks(int n) {
    ExchangeTicks ticks{};
    for (int k = 0; k < n; ++k) ticks[static_cast<std::size_t>(k)] = true;
    return ticks;
}

class ImportTest : public ::testing::Test {
protected:
    ImportOutcome run(const std::string& bytes, const ExchangeTicks& ticks,
                      const Progress& progress = {}) {
        folder.write("in.txt", bytes);
        return importPeople({folder.file("in.txt"), db(), ticks, "12/5/2001", &faults}, progress);
    }
    std::string db() const { return folder.file("people2.dat"); }
    std::int64_t records() const {
        return folder.exists("people2.dat")
                   ? static_cast<std::int64_t>(folder.size("people2.dat") / kPersonRecordSize)
                   : 0;
    }
    PersonRecord record(std::int64_t n) const {
        return readPerson(openPeople(systemFiles(), db(), File::Mode::Read), n);
    }
    void addExisting(int count) {
        RecordFile file = openPeople(systemFiles(), db());
        for (int i = 0; i < count; ++i)
            file.append(makePerson({.lastName = "Old" + std::to_string(i)}).data());
    }
    void TearDown() override { faults.clear(); }

    TempFolder folder;
    testing::FaultyFileSystem faults;
};

const std::string kDoeRoe = "\"Doe\",\"Jane\"\r\n\"Roe\",\"Rick\"\r\n";

TEST_F(ImportTest, CountsValuesNotLines) {
    struct Case {
        int n;
        std::int64_t people;  // -1: refused
    };
    for (const Case c : {Case{1, 4}, Case{2, 2}, Case{3, -1}, Case{4, 1}}) {
        TempFolder fresh;
        folder.write("in.txt", kDoeRoe);
        const ImportOutcome outcome =
            importPeople({folder.file("in.txt"), fresh.file("db.dat"), firstTicks(c.n), "x"});
        if (c.people < 0) {
            EXPECT_FALSE(outcome.succeeded()) << c.n;
            EXPECT_FALSE(outcome.secondPass);
            EXPECT_FALSE(fresh.exists("db.dat")) << "nothing may be written for N = " << c.n;
        } else {
            EXPECT_TRUE(outcome.succeeded()) << c.n;
            EXPECT_EQ(outcome.count, c.people);
            EXPECT_EQ(outcome.appended, c.people);
            EXPECT_EQ(fresh.size("db.dat"), c.people * kPersonRecordSize);
        }
    }
    // N = 4: one person of Doe, Jane, Roe, Rick.
    run(kDoeRoe, firstTicks(4));
    const PersonRecord p = record(1);
    EXPECT_EQ(trimmed(p.field(PersonField::LastName)), "Doe");
    EXPECT_EQ(trimmed(p.field(PersonField::FirstName)), "Jane");
    EXPECT_EQ(trimmed(p.field(PersonField::MI)), "Roe");
    EXPECT_EQ(trimmed(p.field(PersonField::Address1)), "Rick");
}

TEST_F(ImportTest, FillsABlankRecordFromTheColumns) {
    addExisting(2);
    const ImportOutcome outcome =
        run("\"Doe\",\"Springfield\"\r\n\"  Roe\",\"" + std::string(30, 'c') + "\"\r\n",
            ticksOf({6, 1}));
    ASSERT_TRUE(outcome.succeeded());
    EXPECT_EQ(outcome.appended, 2);
    ASSERT_EQ(records(), 4);
    EXPECT_EQ(trimmed(record(2).field(PersonField::LastName)), "Old1");

    PersonRecord expected;
    expected.setField(PersonField::LastName, "Doe");
    expected.setField(PersonField::City, "Springfield");
    expected.setField(PersonField::DateEntered, "12/5/2001");
    expected.setField(PersonField::Omit, "N");
    EXPECT_EQ(record(3), expected);  // every byte, LastPicked and Notes blank
    const PersonRecord second = record(4);
    EXPECT_EQ(second.field(PersonField::LastName), "  Roe" + std::string(20, ' '));
    EXPECT_EQ(second.field(PersonField::City), std::string(25, 'c'));
    EXPECT_EQ(second.timesPicked(), 0);
    EXPECT_EQ(outcome.lastAppended, second);
}

TEST_F(ImportTest, TwelveValuesMakeFourOrSixPeopleButNeverFive) {
    const std::string file =
        "\"a\",\"b\",\"c\"\r\n\"d\",\"e\",\"f\"\r\n\"g\",\"h\",\"i\"\r\n\"j\",\"k\",\"l\"\r\n";
    addExisting(1);
    EXPECT_EQ(run(file, ticksOf({1, 2, 6})).appended, 4);
    EXPECT_EQ(run(file, ticksOf({1, 2})).appended, 6);
    // Taken in file order across the line ends: (a, b), (c, d), ...
    EXPECT_EQ(trimmed(record(6).field(PersonField::FirstName)), "b");
    EXPECT_EQ(trimmed(record(7).field(PersonField::LastName)), "c");
    const ImportOutcome five = run(file, firstTicks(5));
    EXPECT_FALSE(five.succeeded());
    EXPECT_NE(five.stoppedBy->reason().find("12 values"), std::string::npos);
    EXPECT_EQ(records(), 1 + 4 + 6);
}

TEST_F(ImportTest, EmptyFileImportsNobody) {
    std::int64_t total = -1;
    const ImportOutcome outcome = run("", firstTicks(3), {[&](std::int64_t t) { total = t; }, {}});
    EXPECT_TRUE(outcome.succeeded());
    EXPECT_EQ(outcome.count, 0);
    EXPECT_EQ(outcome.appended, 0);
    EXPECT_EQ(total, 0);
    EXPECT_EQ(records(), 0);
}

TEST_F(ImportTest, MissingFileFailsWithItsName) {
    const ImportOutcome outcome =
        importPeople({folder.file("nowhere.txt"), db(), firstTicks(1), "x"});
    ASSERT_FALSE(outcome.succeeded());
    EXPECT_EQ(outcome.stoppedBy->path(), folder.file("nowhere.txt"));
    EXPECT_FALSE(folder.exists("people2.dat"));
}

// Odd input: each case is read sensibly (the people given) or refused with
// the database untouched.
TEST_F(ImportTest, OddInputIsReadSensiblyOrRefusedWhole) {
    struct Case {
        const char* what;
        std::string bytes;
        int n;
        std::int64_t people;  // -1: refused
        const char* firstLastName;
    };
    const std::vector<Case> cases = {
        {"lone LF", "\"Doe\",\"Jane\"\n\"Roe\",\"Rick\"\n", 2, 2, "Doe"},
        {"lone CR", "\"Doe\",\"Jane\"\r\"Roe\",\"Rick\"\r", 2, 2, "Doe"},
        {"empty lines", "\r\n\"Doe\",\"Jane\"\r\n\r\n\r\n\"Roe\",\"Rick\"\r\n\r\n", 2, 2, "Doe"},
        {"spaces around unquoted", "  Doe  ,  Jane  \r\n", 2, 1, "Doe"},
        {"after closing quote", "\"Doe\"x,\"Jane\"\r\n", 2, -1, nullptr},
        {"quote in unquoted", "Doe\"s,Jane\r\n", 2, 1, "Doe\"s"},
        {"no final line end", "\"Doe\",\"Jane\"\r\n\"Roe\",\"Rick\"", 2, 2, "Doe"},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBF\"M\xC3\xBCller\",\"Jane\"\r\n", 2, 1, "M\xFCller"},
        {"bytes the code page lacks", "\"\x81\x90\",\"Jane\"\r\n", 2, 1, "\x81\x90"},
        {"quote never closed", "\"Doe\",\"Jane\r\n\"Roe\",\"Rick\"\r\n", 2, -1, nullptr},
        {"UTF-16", "\xFF\xFE\"\0", 1, -1, nullptr},
        {"not a multiple", "\"Doe\",\"Jane\",\"Roe\"\r\n", 2, -1, nullptr},
    };
    for (const Case& c : cases) {
        TempFolder fresh;
        fresh.write("in.txt", c.bytes);
        const ImportOutcome outcome =
            importPeople({fresh.file("in.txt"), fresh.file("db.dat"), firstTicks(c.n), "x"});
        if (c.people < 0) {
            EXPECT_FALSE(outcome.succeeded()) << c.what;
            EXPECT_FALSE(fresh.exists("db.dat")) << c.what;
            continue;
        }
        ASSERT_TRUE(outcome.succeeded()) << c.what << ": " << outcome.stoppedBy->what();
        EXPECT_EQ(outcome.appended, c.people) << c.what;
        const PersonRecord first = readPerson(openPeople(systemFiles(), fresh.file("db.dat")), 1);
        EXPECT_EQ(trimmed(first.field(PersonField::LastName)), c.firstLastName) << c.what;
    }
}

// A file without a byte-order mark is UTF-8 when all its bytes are
// well-formed UTF-8 and some are above 127; any other keeps its bytes.
TEST_F(ImportTest, AWellFormedUtf8FileIsReadAsUtf8) {
    const struct {
        const char* what;
        std::string bytes;
        const char* lastName;  // as stored, Windows-1252
    } cases[] = {
        {"UTF-8", "\"\xC3\x87" "elik\"\r\n", "\xC7" "elik"},
        {"Windows-1252", "\"\xC7" "elik\"\r\n", "\xC7" "elik"},
        {"Windows-1252 that looks like UTF-8 at first", "\"\xC3\x87\"\r\n\"\xC7\"\r\n",
         "\xC3\x87"},
        {"ASCII", "\"Celik\"\r\n", "Celik"},
    };
    for (const auto& c : cases) {
        TempFolder fresh;
        fresh.write("in.txt", c.bytes);
        const ImportOutcome outcome =
            importPeople({fresh.file("in.txt"), fresh.file("db.dat"), firstTicks(1), "x"});
        ASSERT_TRUE(outcome.succeeded()) << c.what;
        const PersonRecord first = readPerson(openPeople(systemFiles(), fresh.file("db.dat")), 1);
        EXPECT_EQ(trimmed(first.field(PersonField::LastName)), c.lastName) << c.what;
        EXPECT_EQ(outcome.changedToFit, 0) << c.what;
    }
}

// UTF-8 decided by the whole file, also when its first letter above 127
// comes after the reader's first block.
TEST(ValueReaderFileTest, TheWholeFileDecidesItsEncoding) {
    TempFolder folder;
    for (const char* late : {"\xC3\x87", "\xC7"}) {
        const std::string bytes = "\"Doe\"\r\n" + std::string(ValueReader::kBlockSize, ' ') +
                                  "\"" + late + "\"\r\n";
        folder.write("in.txt", bytes);
        ValueReader reader(systemFiles(), folder.file("in.txt"));
        std::string value;
        reader.next(value);
        reader.next(value);
        EXPECT_EQ(value, "\xC7");
    }
}

// People whose letters the code page lacks, or whose values are longer than
// their fields, are counted; the first is told by its line.
TEST_F(ImportTest, PeopleChangedToFitAreCountedWithTheFirst) {
    const std::string file =
        "\"Doe\",\"Jane\"\r\n"
        "\"\xC3\x87" "elik\",\"Ay\xC5\x9F" "e\"\r\n"                    // s cedilla
        "\"Lee\",\"Ann                                    \"\r\n"  // only spaces cut
        "\r\n\"Abcdefghijklmnopqrstuvwxyz\",\"Bo\"\r\n"               // 26 letters
        "\"Nowak\",\"\xC5\x81ukasz\"\r\n";
    const ImportOutcome outcome = run(file, firstTicks(2));
    ASSERT_TRUE(outcome.succeeded());
    EXPECT_EQ(outcome.appended, 5);
    EXPECT_EQ(outcome.changedToFit, 3);
    EXPECT_EQ(outcome.firstChangedToFitLine, 2);
    EXPECT_EQ(trimmed(outcome.firstChangedToFit.field(PersonField::FirstName)),
              transliterates() ? "Ayse" : "Ay?e");
    EXPECT_EQ(trimmed(record(4).field(PersonField::LastName)), "Abcdefghijklmnopqrstuvwxy");
    EXPECT_EQ(trimmed(record(2).field(PersonField::LastName)), "\xC7" "elik");
}

// A UTF-8 file of members from many countries: the letters the code page
// holds are stored as they are, the others as the nearest it holds (as "?"
// without a transliteration library), and only people with such letters are
// counted as changed.
TEST_F(ImportTest, NamesInOtherScriptsAreStoredAsTheNearestLetters) {
    const struct {
        const char* last;
        const char* first;
        const char* storedLast;  // Windows-1252
        const char* storedFirst;
    } people[] = {
        {"M\xC3\xBCller", "Jos\xC3\xA9", "M\xFCller", "Jos\xE9"},
        {"Kowalska", "Ma\xC5\x82gorzata", "Kowalska", "Malgorzata"},
        {"\xC5\xA0\xC5\xA5" "astn\xC3\xBD", "Ji\xC5\x99\xC3\xAD", "\x8A" "tastn\xFD", "Jir\xED"},
        {"Nguy\xE1\xBB\x85n", "Th\xE1\xBB\x8B", "Nguyen", "Thi"},
        {"\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD\xD0\xBE\xD0\xB2", "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD", "Ivanov", "Ivan"},
        {"\xE7\x8E\x8B", "\xE5\xB0\x8F\xE6\x98\x8E", "Wang", "Xiao Ming"},
        {"Strau\xC3\x9F", "Zo\xC3\xAB", "Strau\xDF", "Zo\xEB"},
    };
    std::string file;
    for (const auto& p : people) file += std::string("\"") + p.last + "\",\"" + p.first + "\"\r\n";
    const ImportOutcome outcome = run(file, firstTicks(2));
    ASSERT_TRUE(outcome.succeeded());
    EXPECT_EQ(outcome.appended, 7);
    EXPECT_EQ(outcome.changedToFit, 5);
    EXPECT_EQ(outcome.firstChangedToFitLine, 2);
    for (std::int64_t n = 1; n <= 7; ++n) {
        const auto& p = people[n - 1];
        const std::string last(trimmed(record(n).field(PersonField::LastName)));
        const std::string first(trimmed(record(n).field(PersonField::FirstName)));
        const bool changed = n >= 2 && n <= 6;
        if (transliterates() || !changed) {
            EXPECT_EQ(last, p.storedLast) << n;
            EXPECT_EQ(first, p.storedFirst) << n;
        } else {
            EXPECT_NE((last + first).find('?'), std::string::npos) << n;
        }
    }
}

TEST_F(ImportTest, TheDatabaseItselfIsRefused) {
    addExisting(3);
    const auto before = folder.read("people2.dat");
    const ImportOutcome outcome = importPeople(
        {folder.path().string() + "/./people2.dat", db(), firstTicks(1), "x", &faults});
    ASSERT_FALSE(outcome.succeeded());
    EXPECT_NE(outcome.stoppedBy->reason().find("current database"), std::string::npos);
    EXPECT_EQ(outcome.stoppedBy->path(), folder.path().string() + "/./people2.dat");
    EXPECT_EQ(outcome.appended, 0);
    EXPECT_EQ(folder.read("people2.dat"), before);
}

// Progress counts person by person, also inside a batch, so that a bar can
// move while fewer people than a batch are read.
TEST_F(ImportTest, ProgressCountsEachPerson) {
    const std::int64_t people = kImportBatchRecords + 1000;
    std::string file;
    for (std::int64_t i = 0; i < people; ++i) file += "\"P" + std::to_string(i) + "\"\r\n";
    std::vector<std::int64_t> seen;
    std::int64_t total = -1;
    const ImportOutcome outcome =
        run(file, firstTicks(1),
            {[&](std::int64_t t) { total = t; }, [&](std::int64_t d) {
                 seen.push_back(d);
                 return true;
             }});
    ASSERT_TRUE(outcome.succeeded());
    EXPECT_EQ(total, people);
    // Every count from 1 to the total, in order (the last may repeat).
    std::int64_t expected = 1;
    for (std::int64_t done : seen) {
        if (done == expected) ++expected;
        EXPECT_LT(done, expected) << "out of order";
    }
    EXPECT_EQ(expected, people + 1);
}

// A failing write in the second pass keeps the whole people written before
// it, cuts off the torn batch, and says how many there were.
TEST_F(ImportTest, FailureInTheSecondPassReportsWhatWasAppended) {
    addExisting(3);
    const std::int64_t people = 2 * kImportBatchRecords + 100;
    std::string file;
    for (std::int64_t i = 0; i < people; ++i) file += "\"P" + std::to_string(i) + "\"\r\n";
    bool armed = false;
    Progress progress;
    progress.advance = [&](std::int64_t done) {
        // The next file operation is the second batch's write.
        if (!armed && done == kImportBatchRecords) {
            faults.failOperation(1, ENOSPC);
            armed = true;
        }
        return true;
    };
    const ImportOutcome outcome = run(file, firstTicks(1), progress);
    ASSERT_FALSE(outcome.succeeded());
    EXPECT_TRUE(outcome.secondPass);
    EXPECT_EQ(outcome.count, people);
    EXPECT_EQ(outcome.appended, kImportBatchRecords);
    EXPECT_EQ(outcome.stoppedBy->path(), db());
    EXPECT_EQ(outcome.stoppedBy->operation(), "write");
    EXPECT_FALSE(outcome.stoppedBy->reason().empty());
    faults.clear();
    ASSERT_EQ(folder.size("people2.dat"), (3 + kImportBatchRecords) * kPersonRecordSize);
    EXPECT_EQ(trimmed(record(3 + kImportBatchRecords).field(PersonField::LastName)),
              "P" + std::to_string(kImportBatchRecords - 1));
    EXPECT_EQ(outcome.lastAppended, record(3 + kImportBatchRecords));
}

// A progress that asks to stop (the user's Cancel) ends a long import there:
// the people appended so far stay, whole, and the outcome says how many.
TEST_F(ImportTest, ProgressThatAsksToStopEndsTheImportKeepingWhatWasAdded) {
    addExisting(3);
    const std::int64_t people = kImportBatchRecords + 500;
    std::string file;
    for (std::int64_t i = 0; i < people; ++i) file += "\"P" + std::to_string(i) + "\"\r\n";
    Progress progress;
    std::int64_t asked = 0;
    progress.advance = [&](std::int64_t done) {
        asked = done;
        return done < 1000;
    };
    const ImportOutcome outcome = run(file, firstTicks(1), progress);
    EXPECT_TRUE(outcome.succeeded());
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(asked, 1000) << "asked on after the stop";
    EXPECT_EQ(outcome.count, people);
    EXPECT_EQ(outcome.appended, 1000);
    ASSERT_EQ(folder.size("people2.dat"), (3 + 1000) * kPersonRecordSize);
    EXPECT_EQ(trimmed(record(3 + 1000).field(PersonField::LastName)), "P999");
    EXPECT_EQ(outcome.lastAppended, record(3 + 1000));

    // Stopping at the last person is no cancel: the import is whole.
    progress.advance = [&](std::int64_t done) { return done < 4; };
    const ImportOutcome whole = run(kDoeRoe, firstTicks(1), progress);
    EXPECT_FALSE(whole.cancelled);
    EXPECT_EQ(whole.appended, 4);
}

TEST_F(ImportTest, UnwritableDatabaseAppendsNobody) {
    folder.write("in.txt", kDoeRoe);
    const ImportOutcome outcome = importPeople(
        {folder.file("in.txt"), folder.file("no/such/folder/db.dat"), firstTicks(2), "x"});
    ASSERT_FALSE(outcome.succeeded());
    EXPECT_TRUE(outcome.secondPass);
    EXPECT_EQ(outcome.appended, 0);
    EXPECT_EQ(outcome.stoppedBy->path(), folder.file("no/such/folder/db.dat"));
}

// Values split over the reader's block boundary read the same as in memory.
TEST(ValueReaderFileTest, BlockBoundariesChangeNothing) {
    TempFolder folder;
    const std::string tail = "\"a, b\"  ,\"c\"\"d\"\r\n\"e\"\r\rf\n,\"g\"";
    for (std::size_t shift = 0; shift < tail.size() + 2; ++shift) {
        const std::string bytes = std::string(ValueReader::kBlockSize - shift, 'x') + "," + tail;
        folder.write("in.txt", bytes);
        ValueReader fromFile(systemFiles(), folder.file("in.txt"));
        ValueReader fromMemory(bytes, "memory");
        std::string a, b;
        while (!fromMemory.atEnd()) {
            ASSERT_FALSE(fromFile.atEnd()) << shift;
            fromMemory.next(a);
            fromFile.next(b);
            ASSERT_EQ(a, b) << shift;
        }
        EXPECT_TRUE(fromFile.atEnd()) << shift;
    }
}

// The reader's buffer fits the file as it was opened: a file that has grown
// since reads in more steps, to the same values.
TEST(ValueReaderFileTest, AFileThatGrewAfterOpeningReadsWhole) {
    TempFolder folder;
    const std::string bytes = "\"Doe\",\"Jane\"\r\n\"Roe\",\"Rick\"\r\n   \"Lee, Ann\"";
    folder.write("in.txt", bytes.substr(0, 9));
    ValueReader fromFile(systemFiles(), folder.file("in.txt"));
    folder.write("in.txt", bytes);
    ValueReader fromMemory(bytes, "memory");
    std::string a, b;
    while (!fromMemory.atEnd()) {
        ASSERT_FALSE(fromFile.atEnd());
        fromMemory.next(a);
        fromFile.next(b);
        ASSERT_EQ(a, b);
    }
    EXPECT_TRUE(fromFile.atEnd());
}

}  // namespace
}  // namespace raffolo

namespace raffolo {
namespace {

TEST_F(ImportTest, AFirstLineOfColumnNamesIsSkippedWhenSaidSo) {
    const std::string file = "Last Name,First Name,City\r\n"
                             "\"Doe\",\"Jane\",\"Springfield\"\r\n\"Roe\",\"Rick\",\"Dover\"\r\n";
    folder.write("in.txt", file);
    ImportRequest request{folder.file("in.txt"), db(), ticksOf({1, 2, 6}), "d", &faults};
    request.firstLineNames = true;
    const ImportOutcome skipped = importPeople(request);
    ASSERT_TRUE(skipped.succeeded());
    EXPECT_EQ(skipped.count, 2);
    EXPECT_EQ(trimmed(record(1).field(PersonField::LastName)), "Doe");
    EXPECT_EQ(trimmed(record(2).field(PersonField::City)), "Dover");
    // Unsaid, the names are a person, as the file gives them.
    EXPECT_EQ(run(file, ticksOf({1, 2, 6})).count, 3);
    EXPECT_EQ(trimmed(record(3).field(PersonField::LastName)), "Last Name");
    // A names line of another width than the people is skipped whole; a
    // file of nothing but names holds nobody.
    folder.write("in.txt", "Member No,Last Name,First Name,Email,Phone\r\n\"Doe\",\"Jane\"\r\n");
    request.ticks = ticksOf({1, 2});
    EXPECT_EQ(importPeople(request).count, 1);
    folder.write("in.txt", "Last Name,First Name\r\n");
    const ImportOutcome none = importPeople(request);
    EXPECT_TRUE(none.succeeded());
    EXPECT_EQ(none.count, 0);
}

TEST_F(ImportTest, AFileOfNoWholeNumberOfPeopleNamesTheLineWhereItGoesWrong) {
    struct Case {
        const char* file;
        int n;
        bool names;
        const char* said;
    };
    const Case cases[] = {
        // One person a line: the first line that holds another number.
        {"a,b,c\r\nd,e\r\nf,g,h\r\n", 3, false, "It first goes wrong on line 2, which holds 2 values"},
        {"a,b,c\r\nd,e,f,x\r\ng,h,i\r\n", 3, false, "line 2, which holds 4 values"},
        {"a,b,c\r\n\r\nd,e,f\r\ng\r\n", 3, false, "line 4, which holds 1 value"},
        // Two people a line hold whole people too.
        {"a,b,c,d\r\ne,f,g,h\r\ni,j,k\r\n", 2, false, "line 3, which holds 3 values"},
        // The lines of a names line count as the file's.
        {"A,B,C,D,E\r\na,b,c\r\nd,e\r\n", 3, true, "line 3, which holds 2 values"},
        // A person spread over lines: the last one, cut short, is named.
        {"a\r\nb\r\nc\r\nd\r\ne\r\n", 3, false,
         "The last person, which begins on line 4, has only 2 values of 3"},
        {"a,b,c,d\r\n", 3, false, "The last person, which begins on line 1, has only 1 value of 3"},
    };
    for (const Case& c : cases) {
        folder.write("in.txt", c.file);
        ImportRequest request{folder.file("in.txt"), db(), firstTicks(c.n), "d", &faults};
        request.firstLineNames = c.names;
        const ImportOutcome outcome = importPeople(request);
        ASSERT_FALSE(outcome.succeeded()) << c.file;
        EXPECT_NE(outcome.stoppedBy->reason().find("not a whole number of people"),
                  std::string::npos);
        EXPECT_NE(outcome.stoppedBy->reason().find(c.said), std::string::npos)
            << c.file << ": " << outcome.stoppedBy->reason();
        EXPECT_EQ(records(), 0);
    }
}

}  // namespace
}  // namespace raffolo
