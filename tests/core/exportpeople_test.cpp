#include "exchange/exportpeople.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "exchange/importpeople.h"
#include "exchangeticks.h"
#include "store/faultinjection.h"
#include "store/fixedtext.h"
#include "store/recordfile.h"
#include "tempfolder.h"

namespace raffolo {
namespace {

using testing::TempFolder;
using testing::ticksOf;

PersonRecord person(const std::string& last, const std::string& first,
                    const std::string& omit = "N") {
    PersonRecord p;
    p.setField(PersonField::LastName, last);
    p.setField(PersonField::FirstName, first);
    p.setField(PersonField::Omit, omit);
    return p;
}

class ExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        RecordFile file = openPeople(db());
        for (const PersonRecord& p :
             {person("Doe", "Jane"), person("Roe", "Rick", "Y"), person("  ", "Ann")})
            file.append(p.data());
    }
    void TearDown() override { faults::clear(); }
    std::string db() const { return folder.file("people2.dat"); }
    ExportOutcome run(const ExchangeTicks& ticks, const ExchangeProgress& progress = {}) {
        return exportPeople({db(), folder.file("out.txt"), ticks}, progress);
    }
    TempFolder folder;
};

TEST_F(ExportTest, OneLinePerRecordOmittedPeopleToo) {
    std::vector<std::int64_t> steps;
    const ExportOutcome outcome = run(
        ticksOf({2, 1}),
        {[&](std::int64_t t) { steps.push_back(t); }, [&](std::int64_t d) { steps.push_back(d); }});
    EXPECT_EQ(outcome.written, 3);
    EXPECT_EQ(folder.read("out.txt"), "\"Doe\",\"Jane\"\r\n\"Roe\",\"Rick\"\r\n\"\",\"Ann\"\r\n");
    EXPECT_EQ(steps.front(), 3);
    EXPECT_EQ(steps.back(), 3);
    EXPECT_EQ(outcome.lastRead, person("  ", "Ann"));
}

// Progress counts person by person, also inside a batch.
TEST_F(ExportTest, ProgressCountsEachPerson) {
    {
        RecordFile file = openPeople(db());
        for (std::int64_t i = 0; i < kExportBatchRecords + 997; ++i)
            file.append(person("P" + std::to_string(i), "Ann").data());
    }
    const std::int64_t people = kExportBatchRecords + 1000;
    std::vector<std::int64_t> seen;
    const ExportOutcome outcome =
        run(ticksOf({1}), {{}, [&](std::int64_t d) { seen.push_back(d); }});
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
        File file = File::open(db(), File::Mode::ReadWriteExisting);
        file.writeAt(file.size(), "Half", 4);
    }
    EXPECT_EQ(run(ticksOf({1})).written, 3);
}

TEST_F(ExportTest, FailureKeepsTheOldFileWhole) {
    folder.write("out.txt", "old content");
    // Operations: open database, open temporary, read, write...
    faults::failOperation(4, ENOSPC);
    EXPECT_THROW(run(ticksOf({1, 2})), FileError);
    faults::clear();
    EXPECT_EQ(folder.read("out.txt"), "old content");
    EXPECT_FALSE(folder.exists(std::filesystem::path(exportTemporaryPath("out.txt")).string()));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2);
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

// Export then import with the same boxes gives back the trimmed fields.
TEST(ExchangeRoundTripTest, ExportThenImportGivesTheSamePeople) {
    TempFolder folder;
    std::vector<PersonRecord> people;
    {
        RecordFile file = openPeople(folder.file("a.dat"));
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
        ASSERT_TRUE(back.succeeded()) << back.failure->what();
        ASSERT_EQ(back.appended, 50);
        const RecordFile copy = openPeople(out.file("b.dat"));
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
