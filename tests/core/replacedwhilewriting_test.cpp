// Another program replaces, removes or overwrites the database while a copy
// of the program appends to it, and a second copy then takes the file found
// at the path. The first copy must not report success: it says what
// happened, and people written into a file that is no longer at the path
// are kept in a recovery file beside the database.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "commands/databasesource.h"
#include "commands/saving.h"
#include "exchange/importpeople.h"
#include "othercopy.h"
#include "peoplefixture.h"
#include "records/confirmappend.h"
#include "records/recordfile.h"
#include "tempfolder.h"

namespace raffolo {
namespace {

using testing::makePeople;
using testing::makePerson;
using testing::numberedPeople;
using testing::OtherCopy;
using testing::readPeople;
using testing::recordBytes;
using testing::TempFolder;

constexpr int kBefore = 1000;   // people in the database as the command starts
constexpr int kCopies = 5000;   // copies the command adds
constexpr int kReplaceAt = 2000;  // copies written when the other program acts

struct Interference {
    const char* name;
    const char* command;  // run by the shell in another process
    // Kept in the recovery file; 0 when there is none to keep.
    int kept;
    // What the second copy finds on choosing the database afterwards.
    const char* secondCopy;
};

// mv and rm leave the people in the file the first copy has open; cp over
// the file writes over them in place, and the first copy stops at once
// rather than lengthen the file with zeros.
const Interference kInterferences[] = {
    {"mv", "mv -f backup.dat club.dat", kCopies, "owned"},
    {"rm", "rm -f club.dat", kCopies, "owned"},
    {"cp", "cp backup.dat club.dat", 0, "in use"},
};

std::string inFolder(const TempFolder& folder, const std::string& command) {
    return "cd '" + folder.path().string() + "' && " + command;
}

TEST(ReplacedWhileWritingTest, AMultiSaveSaysWhereItsPeopleWentWhenTheFileIsReplaced) {
    for (const Interference& interference : kInterferences) {
        SCOPED_TRACE(interference.name);
        TempFolder folder;
        const std::string club = folder.file("club.dat");
        const std::string backup = recordBytes(makePeople(numberedPeople(kBefore, "B")));
        folder.write("club.dat", recordBytes(makePeople(numberedPeople(kBefore))));
        folder.write("backup.dat", backup);

        // The other program, then a second copy choosing the database.
        const std::string shell = inFolder(folder, interference.command);
        OtherCopy other({[shell, club](AppState& state) {
            if (std::system(shell.c_str()) != 0) return std::string("command failed");
            if (!openDatabaseSource(state, club)) return std::string("not opened");
            return std::string(state.databaseLock.inUse() ? "in use" : "owned");
        }});

        AppState state;
        ASSERT_TRUE(openDatabaseSource(state, club));
        state.currentPerson = makePerson({"c", "Copy"});
        std::string secondCopy;
        const SaveOutcome result = multiSave(state, kCopies, {.advance = [&](std::int64_t done) {
                                                 if (done == kReplaceAt) secondCopy = other.step();
                                                 return true;
                                             }});
        EXPECT_EQ(secondCopy, interference.secondCopy);

        ASSERT_TRUE(result.stoppedBy.has_value()) << "reported as a success";
        const FileError& error = *result.stoppedBy;
        EXPECT_EQ(error.path(), club) << error.what();
        const std::string recovered = folder.file("club-recovered.dat");
        if (interference.kept > 0) {
            EXPECT_EQ(result.written, kCopies);
            EXPECT_NE(error.reason().find("replaced or removed by another program"),
                      std::string::npos)
                << error.what();
            EXPECT_NE(error.reason().find("kept in \"" + recovered + "\""), std::string::npos)
                << error.what();
            EXPECT_EQ(folder.read("club-recovered.dat"),
                      recordBytes(std::vector<PersonRecord>(
                          static_cast<std::size_t>(interference.kept), makePerson({"c", "Copy"}))));
        } else {
            EXPECT_EQ(result.written, kReplaceAt);
            EXPECT_NE(error.reason().find("at most 0 are still in it"), std::string::npos)
                << error.what();
            EXPECT_FALSE(folder.exists("club-recovered.dat"));
        }
        // The file at the path is what the other program left there, not
        // lengthened with zeros nor with the first copy's people.
        if (std::string(interference.name) == "rm")
            EXPECT_FALSE(folder.exists("club.dat") && folder.size("club.dat") > 0);
        else
            EXPECT_EQ(folder.read("club.dat"), backup);
    }
}

// An import, the other long append, checks the same before its success.
TEST(ReplacedWhileWritingTest, AnImportIntoARemovedFileKeepsItsPeople) {
    TempFolder folder;
    const std::string club = folder.file("club.dat");
    folder.write("club.dat", recordBytes(makePeople(numberedPeople(3))));
    std::string lines;
    for (int i = 1; i <= 5000; ++i) lines += "\"Imported" + std::to_string(i) + "\"\n";
    folder.write("members.csv", lines);
    ImportRequest request;
    request.exchangePath = folder.file("members.csv");
    request.databasePath = club;
    request.ticks[0] = true;  // Last Name
    request.dateEntered = "05-17-2001";
    OtherCopy other({[club](AppState&) {
        return std::to_string(std::system(("rm '" + club + "'").c_str()));
    }});
    bool removed = false;
    const ImportOutcome outcome = importPeople(request, {.advance = [&](std::int64_t done) {
                                                   if (done >= 2500 && !removed) {
                                                       removed = true;
                                                       EXPECT_EQ(other.step(), "0");
                                                   }
                                                   return true;
                                               }});
    ASSERT_TRUE(outcome.stoppedBy.has_value()) << "reported as a success";
    EXPECT_EQ(outcome.appended, 0) << "none is in the file at the path";
    EXPECT_NE(outcome.stoppedBy->reason().find("5000 people written are not in the file there"),
              std::string::npos)
        << outcome.stoppedBy->what();
    const std::vector<PersonRecord> kept = readPeople(folder.file("club-recovered.dat"));
    ASSERT_EQ(kept.size(), 5000u);
    EXPECT_EQ(std::string(kept.back().field(PersonField::LastName)).substr(0, 12),
              "Imported5000");
    EXPECT_FALSE(folder.exists("club.dat"));
}

// Nothing changed meanwhile: nothing to say, and no recovery file.
TEST(ReplacedWhileWritingTest, AFileLeftAloneIsConfirmed) {
    TempFolder folder;
    const std::string club = folder.file("club.dat");
    folder.write("club.dat", recordBytes(makePeople(numberedPeople(3))));
    AppState state;
    ASSERT_TRUE(openDatabaseSource(state, club));
    state.currentPerson = makePerson({"c", "Copy"});
    const SaveOutcome result = multiSave(state, 10);
    EXPECT_FALSE(result.stoppedBy.has_value()) << result.stoppedBy->what();
    EXPECT_EQ(readPeople(club).size(), 13u);
    EXPECT_FALSE(folder.exists("club-recovered.dat"));
}

}  // namespace
}  // namespace raffolo
