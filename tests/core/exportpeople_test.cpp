#include "exchange/exportpeople.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "exchange/importpeople.h"
#include "exchangeticks.h"
#include "testing/faultyfilesystem.h"
#ifndef _WIN32
#include "othercopy.h"
#endif
#include "peoplefixture.h"
#include "text/fixedtext.h"
#include "records/recordfile.h"
#include "tempfolder.h"

namespace raffolo {
namespace {

using testing::makePerson;
using testing::TempFolder;
using testing::ticksOf;

class ExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        RecordFile file = openPeople(systemFiles(), db());
        for (const PersonRecord& p :
             {makePerson({"", "Doe", "Jane"}),
              makePerson({.lastName = "Roe", .firstName = "Rick", .omit = "Y"}),
              makePerson({"", "  ", "Ann"})})
            file.append(p.data());
    }
    void TearDown() override { faults.clear(); }
    std::string db() const { return folder.file("people2.dat"); }
    ExportOutcome run(const ExchangeTicks& ticks, const Progress& progress = {}) {
        return exportPeople({db(), folder.file("out.txt"), ticks, &faults}, progress);
    }
    TempFolder folder;
    testing::FaultyFileSystem faults;
};

TEST_F(ExportTest, OneLinePerRecordOmittedPeopleToo) {
    std::vector<std::int64_t> steps;
    const ExportOutcome outcome = run(
        ticksOf({2, 1}),
        {[&](std::int64_t t) { steps.push_back(t); }, [&](std::int64_t d) {
             steps.push_back(d);
             return true;
         }});
    EXPECT_EQ(outcome.written, 3);
    EXPECT_EQ(folder.read("out.txt"), "\"Doe\",\"Jane\"\r\n\"Roe\",\"Rick\"\r\n\"\",\"Ann\"\r\n");
    EXPECT_EQ(steps.front(), 3);
    EXPECT_EQ(steps.back(), 3);
    EXPECT_EQ(outcome.lastRead, makePerson({"", "  ", "Ann"}));
}

// Progress counts person by person, also inside a batch.
TEST_F(ExportTest, ProgressCountsEachPerson) {
    {
        RecordFile file = openPeople(systemFiles(), db());
        for (std::int64_t i = 0; i < kExportBatchRecords + 997; ++i)
            file.append(makePerson({"", "P" + std::to_string(i), "Ann"}).data());
    }
    const std::int64_t people = kExportBatchRecords + 1000;
    std::vector<std::int64_t> seen;
    const ExportOutcome outcome =
        run(ticksOf({1}), {.advance = [&](std::int64_t d) {
                               seen.push_back(d);
                               return true;
                           }});
    EXPECT_EQ(outcome.written, people);
    std::int64_t expected = 1;
    for (std::int64_t done : seen) {
        if (done == expected) ++expected;
        EXPECT_LT(done, expected) << "out of order";
    }
    EXPECT_EQ(expected, people + 1);
}

TEST_F(ExportTest, ReplacesAnExistingFileAndLeavesNoTemporary) {
    folder.write("out.txt", std::string(5000, 'z'));
    run(ticksOf({1}));
    EXPECT_EQ(folder.read("out.txt"), "\"Doe\"\r\n\"Roe\"\r\n\"\"\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2);
}

TEST_F(ExportTest, PartialTrailingRecordIsNotExported) {
    {
        File file = systemFiles().open(db(), File::Mode::ReadWriteExisting);
        file.writeAt(file.size(), "Half", 4);
    }
    EXPECT_EQ(run(ticksOf({1})).written, 3);
}

TEST_F(ExportTest, FailureKeepsTheOldFileWhole) {
    folder.write("out.txt", "old content");
    // From the fourth operation on (the temporary is made by then), the
    // disk is full.
    faults.failOperation(4, ENOSPC, true);
    EXPECT_THROW(run(ticksOf({1, 2})), FileError);
    faults.clear();
    EXPECT_EQ(folder.read("out.txt"), "old content");
    EXPECT_FALSE(folder.exists(std::filesystem::path(exportTemporaryPath("out.txt")).string()));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2);
}

// Each file operation failing in turn: before the rename the old file stays
// and the failure is thrown; after it the export is complete and the failure
// comes back as not confirmed, naming the export file.
TEST_F(ExportTest, AFailureAfterTheReplacementIsReportedAsUnconfirmed) {
    const std::string complete = "\"Doe\"\r\n\"Roe\"\r\n\"\"\r\n";
    folder.write("out.txt", "old content");
    faults.clear();
    run(ticksOf({1}));
    const int operations = faults.operationCount();
    int unconfirmed = 0;
    for (int n = 1; n <= operations; ++n) {
        SCOPED_TRACE("failure of operation " + std::to_string(n));
        folder.write("out.txt", "old content");
        faults.clear();
        faults.failOperation(n, EIO);
        std::optional<ExportOutcome> outcome;
        try {
            outcome = run(ticksOf({1}));
        } catch (const FileError&) {
            faults.clear();
            EXPECT_EQ(folder.read("out.txt"), "old content");
            continue;
        }
        faults.clear();
        EXPECT_EQ(folder.read("out.txt"), complete);
        if (outcome->unconfirmed) {
            ++unconfirmed;
            EXPECT_EQ(outcome->unconfirmed->path(), folder.file("out.txt"));
        }
    }
    EXPECT_GE(unconfirmed, 1);
}

// Values a spreadsheet would take for formulas are written as they are and
// counted, one by one.
TEST_F(ExportTest, ValuesThatBeginLikeFormulasAreCounted) {
    {
        RecordFile file = openPeople(systemFiles(), db());
        file.append(makePerson({.lastName = "=1+1", .firstName = "-5"}).data());
        file.append(makePerson({.lastName = "  @Home", .firstName = "a+b"}).data());
        file.append(makePerson({.lastName = "+44 20", .firstName = "Ann"}).data());
    }
    const ExportOutcome outcome = run(ticksOf({1, 2}));
    EXPECT_EQ(outcome.formulaLike, 4);
    const std::string text = folder.read("out.txt");
    EXPECT_NE(text.find("\"=1+1\",\"-5\"\r\n\"@Home\",\"a+b\"\r\n\"+44 20\",\"Ann\"\r\n"),
              std::string::npos);
    EXPECT_EQ(run(ticksOf({3})).formulaLike, 0);
}

TEST_F(ExportTest, RefusesToOverwriteTheDatabase) {
    const auto before = folder.read("people2.dat");
    try {
        exportPeople({db(), folder.path().string() + "/./people2.dat", ticksOf({1})});
        FAIL() << "exported over the database";
    } catch (const FileError& error) {
        EXPECT_NE(error.reason().find("current database"), std::string::npos);
    }
    EXPECT_EQ(folder.read("people2.dat"), before);
}

TEST_F(ExportTest, UnwritableFolderIsAFileError) {
    EXPECT_THROW(exportPeople({db(), folder.file("missing/out.txt"), ticksOf({1})}), FileError);
}

#ifndef _WIN32
// POSIX permissions, owners, symbolic links and pipes.

// The export replaces its target through a new file renamed over it; the
// new file must still be the file the user had: its permissions and owner,
// its link, and no way round a file the user may not write.
TEST_F(ExportTest, ReplacementKeepsPermissionsAndOwner) {
    const std::string out = folder.file("out.txt");
    const bool superuser = ::geteuid() == 0;
    for (const mode_t mode : {0600, 0640, 0604, 0755}) {
        folder.write("out.txt", "old");
        ASSERT_EQ(::chmod(out.c_str(), mode), 0);
        // Only the superuser may give a file away; it keeps it as it was.
        if (superuser) {
            ASSERT_EQ(::chown(out.c_str(), 65534, 65534), 0);
        }
        run(ticksOf({1}));
        struct stat info {};
        ASSERT_EQ(::stat(out.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, mode) << std::oct << mode;
        if (superuser) {
            EXPECT_EQ(info.st_uid, 65534u);
            EXPECT_EQ(info.st_gid, 65534u);
        }
        EXPECT_EQ(folder.read("out.txt"), "\"Doe\"\r\n\"Roe\"\r\n\"\"\r\n");
    }
}

TEST_F(ExportTest, ALinkStaysALinkAndTheFileItNamesIsReplaced) {
    std::filesystem::create_directory(folder.path() / "elsewhere");
    folder.write("elsewhere/real.txt", "old");
    std::filesystem::create_symlink("elsewhere/real.txt", folder.path() / "link.txt");
    std::filesystem::create_symlink("link.txt", folder.path() / "link2.txt");
    for (const char* name : {"link.txt", "link2.txt"}) {
        folder.write("elsewhere/real.txt", "old");
        exportPeople({db(), folder.file(name), ticksOf({2})});
        EXPECT_TRUE(std::filesystem::is_symlink(folder.path() / name)) << name;
        EXPECT_EQ(folder.read("elsewhere/real.txt"), "\"Jane\"\r\n\"Rick\"\r\n\"Ann\"\r\n");
        // The temporary file was made beside the real file and is gone.
        EXPECT_EQ(
            std::distance(std::filesystem::directory_iterator(folder.path() / "elsewhere"), {}), 1);
    }
}

// A temporary file left by an export that was cut short is removed, not
// written through: were it a link, another file would get the export.
TEST_F(ExportTest, ALeftoverTemporaryIsRemovedNotWrittenThrough) {
    folder.write("bystander.txt", "keep me");
    std::filesystem::create_symlink(folder.path() / "bystander.txt",
                                    exportTemporaryPath(folder.file("out.txt")));
    run(ticksOf({1}));
    EXPECT_EQ(folder.read("bystander.txt"), "keep me");
    EXPECT_EQ(folder.read("out.txt"), "\"Doe\"\r\n\"Roe\"\r\n\"\"\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 3);
}

// What the user may not write is refused, and stays exactly as it was: a
// read-only file (as an ordinary user: the superuser may write anything),
// and what is no ordinary file at all.
TEST_F(ExportTest, ATargetThatCouldNotBeWrittenIsRefusedUnchanged) {
    ::chmod(folder.path().c_str(), 0777);
    ::chmod(db().c_str(), 0644);
    folder.write("readonly.txt", "keep me");
    ::chmod(folder.file("readonly.txt").c_str(), 0444);
    ASSERT_EQ(::mkfifo(folder.file("pipe").c_str(), 0666), 0);
    ::chmod(folder.file("pipe").c_str(), 0666);
    const std::string database = db();
    auto exportTo = [database](const std::string& target) -> testing::CopyStep {
        return [=](AppState&) {
            exportPeople({database, target, ticksOf({1})});
            return std::string("exported");
        };
    };
    testing::OtherCopy ordinaryUser({
        [](AppState&) {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                return std::string("could not become an ordinary user");
            return std::string();
        },
        exportTo(folder.file("readonly.txt")),
        exportTo(folder.file("pipe")),
    });
    ASSERT_EQ(ordinaryUser.step(), "");
    EXPECT_EQ(ordinaryUser.step(),
              "refused: " + folder.file("readonly.txt") + ": " + std::strerror(EACCES));
    EXPECT_EQ(ordinaryUser.step(),
              "refused: " + folder.file("pipe") + ": It is not an ordinary file");
    EXPECT_EQ(folder.read("readonly.txt"), "keep me");
    struct stat info {};
    ASSERT_EQ(::stat(folder.file("pipe").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 3);
}

#endif  // _WIN32

// Export then import with the same boxes gives back the trimmed fields.
TEST(ExchangeRoundTripTest, ExportThenImportGivesTheSamePeople) {
    TempFolder folder;
    std::vector<PersonRecord> people;
    {
        RecordFile file = openPeople(systemFiles(), folder.file("a.dat"));
        for (int i = 0; i < 50; ++i) {
            PersonRecord p;
            for (const ExchangeField& f : kExchangeFields)
                p.setField(f.field, std::string(f.fieldCode == 3 ? "" : " ") + f.caption + ", " +
                                        std::to_string(i) + (i % 3 ? " \"q\" " : ""));
            file.append(p.data());
            people.push_back(p);
        }
    }
    for (const ExchangeTicks& ticks :
         {ticksOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}), ticksOf({11}), ticksOf({1, 6, 11})}) {
        TempFolder out;
        exportPeople({folder.file("a.dat"), out.file("x.txt"), ticks});
        const ImportOutcome back = importPeople({out.file("x.txt"), out.file("b.dat"), ticks, "d"});
        ASSERT_TRUE(back.succeeded()) << back.stoppedBy->what();
        ASSERT_EQ(back.appended, 50);
        const RecordFile copy = openPeople(systemFiles(), out.file("b.dat"));
        for (int i = 0; i < 50; ++i) {
            const PersonRecord p = readPerson(copy, i + 1);
            for (const ExchangeField& f : kExchangeFields) {
                const std::string expected =
                    ticks[f.fieldCode - 1] ? fixedText(trimmed(people[i].field(f.field)), f.width)
                                           : std::string(f.width, ' ');
                EXPECT_EQ(p.field(f.field), expected) << i << " " << f.caption;
            }
        }
    }
}

}  // namespace
}  // namespace raffolo
