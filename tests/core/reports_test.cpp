#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include <cerrno>
#include <cstring>

#include "exchange/exportpeople.h"
#include "files/fileerror.h"
#include "exchangeticks.h"
#include "peoplefixture.h"
#include "reports/listingreport.h"
#include "reports/listreport.h"
#include "text/codepage.h"
#include "text/fixedtext.h"
#include "text/nearestletters.h"
#include "text/systemtext.h"
#include "tempfolder.h"
#include "testing/faultyfilesystem.h"

namespace raffolo {
namespace {

using testing::makePerson;
using testing::Person;
using testing::readPeople;
using testing::TempFolder;
using testing::writePeople;

const std::string kRule(80, '=');

TEST(ListReportTest, ResultsReportByteForByte) {
    TempFolder folder;
    const std::string path = folder.file("results.txt");
    folder.write("results.txt", std::string(5000, 'o'));  // replaced whole
    writeResultsReport(systemFiles(), path, "05-17-2001", {"one", "two  ", "three"});
    EXPECT_EQ(folder.read("results.txt"), "Raffolo 2.00 Random Pick Results For 05-17-2001\r\n" +
                                              kRule + "\r\n\r\none\r\ntwo  \r\nthree\r\n\r\n");
}

TEST(ListReportTest, HistoryReportOfTwoPicksHasTwelveLines) {
    TempFolder folder;
    std::vector<std::string> lines;
    for (const char* date : {"05-17-2001", "05-18-2001"})
        lines.insert(lines.end(), {date, "Lee, Ann", "Dover, DE 555       ", std::string(38, '=')});
    writeHistoryReport(systemFiles(), folder.file("results.txt"), lines);
    const std::string text = folder.read("results.txt");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 12);
    EXPECT_EQ(text.rfind("Raffolo 2.00 Random Pick Results History\r\n" + kRule + "\r\n\r\n", 0),
              0u);
    EXPECT_TRUE(text.ends_with(std::string(38, '=') + "\r\n\r\n"));
}

TEST(ListingReportTest, ListingLineIs109CharactersAtFullWidth) {
    const std::string line = listingLine(makePerson({"A17", "Lee", "Ann", "Dover", "DE", "555"}));
    EXPECT_EQ(line, "A17" + std::string(13, ' ') + " Lee" + std::string(22, ' ') + " Ann" +
                        std::string(22, ' ') + " Dover" + std::string(20, ' ') + ", DE 555" +
                        std::string(7, ' '));
    EXPECT_EQ(line.size(), kListingLineWidth);
}

TEST(ListingReportTest, ListsEveryWholeRecordAndLeavesTheLastInCurrent) {
    TempFolder folder;
    std::vector<Person> people;
    // More records than one read holds, an omitted one among them.
    for (int i = 1; i <= 2500; ++i)
        people.push_back({"C" + std::to_string(i), "Last" + std::to_string(i), "First"});
    people[3].omit = "Y";
    people[0].zip = "12345";
    writePeople(folder.file("people2.dat"), people);
    // A torn record at the end is not listed.
    folder.write("people2.dat", folder.read("people2.dat") + std::string(300, 'x'));

    PersonRecord current;
    EXPECT_EQ(writeListingReport(systemFiles(), folder.file("listing.txt"),
                                 folder.file("people2.dat"), current),
              2500);
    EXPECT_EQ(current, makePerson(people.back()));

    std::string expected = "Raffolo 2.00 Complete Database Listing\r\n" + kRule + "\r\n\r\n";
    for (const Person& p : people) expected += listingLine(makePerson(p)) + "\r\n";
    expected += "\r\n";
    const std::string text = folder.read("listing.txt");
    EXPECT_EQ(text, expected);
    EXPECT_TRUE(text.find("12345     \r\n") != std::string::npos);  // Zip of 5 ends in 5 spaces
}

TEST(ListingReportTest, TwoRecordsMakeSixLines) {
    TempFolder folder;
    writePeople(folder.file("people2.dat"), {{"A", "Lee", "Ann"}, {"B", "Fox", "Bo"}});
    PersonRecord current;
    writeListingReport(systemFiles(), folder.file("listing.txt"), folder.file("people2.dat"),
                       current);
    const std::string text = folder.read("listing.txt");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6);
}

TEST(ListingReportTest, ReportThatCannotBeCreatedIsAFileError) {
    TempFolder folder;
    writePeople(folder.file("people2.dat"), {{"A", "Lee", "Ann"}});
    PersonRecord current;
    EXPECT_THROW(writeListingReport(systemFiles(), folder.file("no/such/folder/listing.txt"),
                                    folder.file("people2.dat"), current),
                 FileError);
    EXPECT_THROW(
        writeResultsReport(systemFiles(), folder.file("no/such/folder/results.txt"), "x", {"a"}),
        FileError);
}

// The reports are for the text editor: their text is in the system's
// encoding (UTF-8 on Linux), while the database keeps its Windows-1252
// bytes. An accent, the euro sign, a name the import gave its nearest
// letters, and a byte Windows-1252 leaves undefined (a control in UTF-8).
TEST(ListingReportTest, ReportsAreInTheSystemsEncodingAndTheDatabaseKeepsItsBytes) {
    TempFolder folder;
    const std::string imported = utf8ToCp1252("Ma\xC5\x82gorzata \xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD");
    writePeople(folder.file("club.dat"), {{"A1", "Jos\xE9", imported, "\x80uro\x81"}});
    const std::string database = folder.read("club.dat");
    const std::string listed = listingLine(readPeople(folder.file("club.dat")).at(0));
    const std::string title = "Raffolo 2.00 Random Pick Results For 05-17-2001\r\n" + kRule + "\r\n\r\n";

    PersonRecord current;
    writeListingReport(systemFiles(), folder.file("listing.txt"), folder.file("club.dat"), current);
    writeResultsReport(systemFiles(), folder.file("results.txt"), "05-17-2001", {listed});

    // In UTF-8, as this system's editor reads it.
    const std::string line = cp1252ToUtf8(listed);
    if (transliterates()) {
        EXPECT_NE(line.find("A1" + std::string(14, ' ') + " Jos\xC3\xA9" + std::string(21, ' ') +
                            " Malgorzata Ivan"),
                  std::string::npos);
    }
    EXPECT_NE(line.find("\xE2\x82\xAC" "uro\xC2\x81"), std::string::npos);
    const std::map<std::string, std::string> expected = {
        {"listing.txt",
         "Raffolo 2.00 Complete Database Listing\r\n" + kRule + "\r\n\r\n" + line + "\r\n\r\n"},
        {"results.txt", title + line + "\r\n\r\n"},
    };
    for (const auto& [name, text] : expected) {
#ifdef _WIN32
        EXPECT_EQ(folder.read(name), systemTextFromUtf8(text)) << name;
#else
        EXPECT_EQ(folder.read(name), text) << name;
        Utf8Check check;
        check.feed(folder.read(name));
        EXPECT_TRUE(check.wellFormed()) << name;
#endif
    }
    EXPECT_EQ(folder.read("club.dat"), database);
    EXPECT_EQ(current.field(PersonField::LastName), fixedText("Jos\xE9", 25));
}

// A report whose name leads to the current database (the same path, or a
// link to it) is refused, naming the report, and the database keeps every
// byte: printing the listing of "listing.txt" emptied it, and the results
// report replaced a database of people.
TEST(ListingReportTest, AReportNeverWritesOverTheCurrentDatabase) {
    TempFolder folder;
    writePeople(folder.file("club.dat"), {{"A", "Lee", "Ann"}, {"B", "Roe", "Rick"}});
    const std::string people = folder.read("club.dat");
#ifdef _WIN32
    // No symbolic links for the tests there: the report names the database itself.
    const std::string results = folder.file("club.dat");
#else
    std::filesystem::create_symlink(folder.file("club.dat"), folder.file("results.txt"));
    const std::string results = folder.file("results.txt");
#endif
    const std::string expected = "It is the current database, which a report never replaces";
    const auto refusal = [&](const std::function<void()>& print) {
        try {
            print();
        } catch (const FileError& error) {
            return error.path() + ": " + error.reason().substr(0, expected.size());
        }
        return std::string("written");
    };
    PersonRecord current;
    const std::string club = folder.file("club.dat");
    EXPECT_EQ(refusal([&] { writeListingReport(systemFiles(), club, club, current); }),
              club + ": " + expected);
    EXPECT_EQ(refusal([&] { writeResultsReport(systemFiles(), results, "x", {"a"}, club); }),
              results + ": " + expected);
    EXPECT_EQ(refusal([&] { writeHistoryReport(systemFiles(), results, {"a"}, club); }),
              results + ": " + expected);
    EXPECT_EQ(folder.read("club.dat"), people);
    // Any other database leaves the report free.
    EXPECT_EQ(refusal([&] {
                  writeListingReport(systemFiles(), folder.file("listing.txt"), club, current);
              }),
              "written");
}

// A full disk while a report or an export is written: the message names the
// file the user chose, with the reason, never the temporary file beside it,
// and that file stays as it was.
TEST(ListingReportTest, AFullDiskNamesTheChosenFileNotItsTemporary) {
    TempFolder folder;
    writePeople(folder.file("club.dat"), {{"A", "Lee", "Ann"}, {"B", "Roe", "Rick"}});
    struct Case {
        const char* name;
        std::function<void(FileSystem&, const std::string&)> write;
    };
    const Case cases[] = {
        {"listing.txt",
         [&](FileSystem& files, const std::string& path) {
             PersonRecord current;
             writeListingReport(files, path, folder.file("club.dat"), current);
         }},
        {"results.txt",
         [&](FileSystem& files, const std::string& path) {
             writeResultsReport(files, path, "x", {"a", "b"});
         }},
        {"out.csv",
         [&](FileSystem& files, const std::string& path) {
             ExportRequest request{folder.file("club.dat"), path, testing::ticksOf({1, 2})};
             request.files = &files;
             exportPeople(request);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.write(c.name, "old");
        // Every write and flush after the temporary file is made fails.
        bool named = false;
        for (int n = 1; n <= 12; ++n) {
            testing::FaultyFileSystem faults(systemFiles());
            faults.failOperation(n, ENOSPC, true);
            try {
                c.write(faults, folder.file(c.name));
                break;  // no operation left to fail
            } catch (const FileError& error) {
                EXPECT_EQ(std::string(error.what()).find(".tmp"), std::string::npos) << error.what();
                if (error.path() == folder.file("club.dat")) continue;
                EXPECT_EQ(error.path(), folder.file(c.name));
                named = named || error.reason().find(std::strerror(ENOSPC)) != std::string::npos;
            }
            EXPECT_EQ(folder.read(c.name), "old");
        }
        EXPECT_TRUE(named);
    }
}

}  // namespace
}  // namespace raffolo
