// Files the program replaces whole (the reports and the export), and those
// it writes in place (the draw log, the history, the database, a seal's
// key): a symbolic link is followed only when it belongs to the user or to
// the owner of its folder, and a folder where no temporary file can be made
// is refused naming the file the user chose.

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include "commands/saving.h"
#include "exchange/exportpeople.h"
#include "files/fileerror.h"
#include "peoplefixture.h"
#include "pick/drawlog.h"
#include "pick/drawstream.h"
#include "pick/randompick.h"
#include "pick/sealeddraw.h"
#include "records/programfiles.h"
#include "reports/listingreport.h"
#include "reports/listreport.h"
#include "tempfolder.h"
#include "testing/memoryfiles.h"

namespace raffolo {
namespace {

using testing::makePeople;
using testing::makePerson;
using testing::numberedPeople;
using testing::recordBytes;
using testing::TempFolder;
using testing::writePeople;

// The three writers, each writing to `target` from the database `database`.
struct Writer {
    const char* name;
    std::function<void(FileSystem& files, const std::string& target, const std::string& database)>
        write;
};

const Writer kWriters[] = {
    {"Print Listing",
     [](FileSystem& files, const std::string& target, const std::string& database) {
         PersonRecord last;
         writeListingReport(files, target, database, last);
     }},
    {"Print Results",
     [](FileSystem& files, const std::string& target, const std::string&) {
         writeResultsReport(files, target, "05-17-2001", {"one", "two"});
     }},
    {"Export",
     [](FileSystem& files, const std::string& target, const std::string& database) {
         ExportRequest request;
         request.databasePath = database;
         request.exportPath = target;
         request.ticks[0] = true;
         request.files = &files;
         static_cast<void>(exportPeople(request));
     }},
};

#ifndef _WIN32
constexpr uid_t kOtherUser = 65534;  // "nobody"

std::string linkTargetOf(const std::string& link) {
    return std::filesystem::read_symlink(link).string();
}

// A link planted in the folder by another user is refused with the file
// and the reason, and the file it leads to is left alone; the same link of
// the folder's owner, or of the user, is followed and stays a link.
TEST(PlantedLinksTest, OnlyALinkOfTheUserOrOfTheFolderOwnerIsFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a link to another user";
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.name);
        TempFolder folder;
        const std::string database = folder.file("club.dat");
        writePeople(database, numberedPeople(3));
        const std::string shared = folder.file("shared");
        std::filesystem::create_directory(shared);
        folder.write("victim.txt", "precious");
        const std::string link = shared + "/report.txt";
        std::filesystem::create_symlink(folder.file("victim.txt"), link);

        // Planted by another user in a folder that is not theirs.
        ASSERT_EQ(::lchown(link.c_str(), kOtherUser, kOtherUser), 0) << std::strerror(errno);
        EXPECT_EQ(systemFiles().linkOwner(link), FileSystem::LinkOwner::Other);
        try {
            writer.write(systemFiles(), link, database);
            ADD_FAILURE() << "followed another user's link";
        } catch (const FileError& error) {
            EXPECT_EQ(error.path(), link) << error.what();
            EXPECT_EQ(error.reason(), FileSystem::kForeignLinkReason) << error.what();
        }
        EXPECT_EQ(folder.read("victim.txt"), "precious");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(shared),
                                std::filesystem::directory_iterator()),
                  1);

        // The folder is theirs: their link is followed.
        ASSERT_EQ(::chown(shared.c_str(), kOtherUser, kOtherUser), 0) << std::strerror(errno);
        EXPECT_EQ(systemFiles().linkOwner(link), FileSystem::LinkOwner::FolderOwner);
        writer.write(systemFiles(), link, database);
        EXPECT_NE(folder.read("victim.txt"), "precious");
        EXPECT_EQ(linkTargetOf(link), folder.file("victim.txt"));

        // The user's own link in anyone's folder is followed too.
        folder.write("victim.txt", "precious");
        ASSERT_EQ(::lchown(link.c_str(), 0, 0), 0) << std::strerror(errno);
        ASSERT_EQ(::chown(shared.c_str(), kOtherUser, kOtherUser), 0);
        EXPECT_EQ(systemFiles().linkOwner(link), FileSystem::LinkOwner::User);
        writer.write(systemFiles(), link, database);
        EXPECT_NE(folder.read("victim.txt"), "precious");
    }
}

// The files written in place or appended to, each opened for writing
// through `link`: the draw log, the history, the database, a seal's key.
struct InPlaceWriter {
    const char* name;
    std::function<void(const std::string& link, const std::string& database)> write;
};

PickRequest pickThrough(const std::string& database, const std::string& history) {
    PickRequest request;
    request.databasePath = database;
    request.historyPath = history;
    request.count = 1;
    request.pickDate = "05-17-2001";
    request.seed = fixedDrawSeed(7);
    request.flushToDisk = false;
    return request;
}

const InPlaceWriter kInPlaceWriters[] = {
    {"draw log",
     [](const std::string& link, const std::string&) {
         DrawLog(systemFiles(), link, false).beginDraw("pick", "people 3\n");
     }},
    {"history",
     [](const std::string& link, const std::string& database) {
         PersonRecord current;
         runPick(pickThrough(database, link), current, [](const std::string&) {});
     }},
    {"database",
     [](const std::string& link, const std::string&) {
         AppState state = testing::stateFor(link, 1);
         state.currentPerson = makePerson({"c", "Copy"});
         const SaveOutcome result = multiSave(state, 2);
         if (result.stoppedBy) throw *result.stoppedBy;
     }},
    {"seal key",
     [](const std::string& link, const std::string& database) {
         SealRequest request;
         request.databasePath = database;
         request.historyPath = joinPath(folderOf(link), "history.dat");
         request.logPath = joinPath(folderOf(link), kDrawLogName);
         request.count = 1;
         request.publicSource = "a lottery";
         request.publicNumbers = 1;
         request.seed = fixedDrawSeed(7);
         request.flushToDisk = false;
         static_cast<void>(sealDraw(request));
     }},
};

// The name each writer above writes under in the shared folder.
std::string inPlaceName(const InPlaceWriter& writer) {
    const std::string name = writer.name;
    if (name == "draw log") return kDrawLogName;
    if (name == "history") return kHistoryFileName;
    if (name == "database") return "club.dat";
    return fileNameOf(keyFilePath(kDrawLogName, kSealKeyKind, seedCommitment(fixedDrawSeed(7))));
}

// In a sticky folder that every user may write, another user plants a link
// where the program writes in place: to a file of the user's (existing), or
// to where none is yet (dangling). Opening it to write is refused naming
// the link, and nothing is written or made where it leads; the user's own
// link is followed.
TEST(PlantedLinksTest, TheFilesWrittenInPlaceFollowTheSameRule) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a link to another user";
    for (const InPlaceWriter& writer : kInPlaceWriters) {
        for (const bool dangling : {false, true}) {
            SCOPED_TRACE(std::string(writer.name) + (dangling ? ", dangling" : ", existing"));
            TempFolder folder;
            const std::string database = folder.file("people.dat");
            writePeople(database, numberedPeople(3));
            const std::string shared = folder.file("shared");
            std::filesystem::create_directory(shared);
            std::filesystem::permissions(shared, std::filesystem::perms::all |
                                                     std::filesystem::perms::sticky_bit);
            if (!dangling) folder.write("victim", "precious");
            const std::string link = joinPath(shared, inPlaceName(writer));
            std::filesystem::create_symlink(folder.file("victim"), link);
            ASSERT_EQ(::lchown(link.c_str(), kOtherUser, kOtherUser), 0) << std::strerror(errno);
            const std::string target = writer.name == std::string("database") ? link : database;
            try {
                writer.write(link, target);
                ADD_FAILURE() << "wrote through another user's link";
            } catch (const FileError& error) {
                EXPECT_EQ(error.path(), link) << error.what();
                // A key is only ever a new file: no link at all is taken.
                if (writer.name != std::string("seal key"))
                    EXPECT_EQ(error.reason(), FileSystem::kForeignLinkReason) << error.what();
            }
            if (dangling)
                EXPECT_FALSE(folder.exists("victim"));
            else
                EXPECT_EQ(folder.read("victim"), "precious");

            // The user's own link is followed.
            if (writer.name == std::string("seal key")) continue;
            ASSERT_EQ(::lchown(link.c_str(), 0, 0), 0) << std::strerror(errno);
            if (!dangling) folder.write("victim", "");
            writer.write(link, target);
            EXPECT_TRUE(folder.exists("victim") && folder.size("victim") > 0);
            EXPECT_EQ(linkTargetOf(link), folder.file("victim"));
        }
    }
}
#endif

// Files in memory where no new file can be made in one folder.
class NoNewFilesIn final : public MemoryFiles {
public:
    explicit NoNewFilesIn(std::string folder) : folder_(std::move(folder)) {}
    std::unique_ptr<OpenFile> openFile(const std::string& path, File::Mode mode) override {
        if (folderOf(path) == folder_ && !fileExists(path))
            throw systemError("open", path, EACCES);
        return MemoryFiles::openFile(path, mode);
    }

private:
    std::string folder_;
};

// A writable file in a folder where no temporary file can be made: refused,
// naming the file chosen and the reason, never the temporary name; the
// file keeps what it held.
TEST(PlantedLinksTest, AFolderWithoutRoomForATemporaryFileIsRefusedNamingTheFile) {
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.name);
        NoNewFilesIn files("/locked");
        files.put("/data/club.dat", recordBytes(makePeople(numberedPeople(3))));
        files.put("/locked/out.csv", "old");
        try {
            writer.write(files, "/locked/out.csv", "/data/club.dat");
            ADD_FAILURE() << "no failure";
        } catch (const FileError& error) {
            EXPECT_EQ(error.path(), "/locked/out.csv") << error.what();
            EXPECT_NE(error.reason().find("No temporary file can be made in its folder"),
                      std::string::npos)
                << error.what();
            EXPECT_NE(error.reason().find(std::strerror(EACCES)), std::string::npos)
                << error.what();
            EXPECT_EQ(std::string(error.what()).find(".tmp"), std::string::npos) << error.what();
        }
        EXPECT_EQ(files.contents("/locked/out.csv"), "old");
        EXPECT_EQ(files.paths().size(), 2u);
    }
}

}  // namespace
}  // namespace raffolo
