// The file layer's promises that hold on every system, whichever
// implementation (POSIX or Windows) is built: paths split and joined by the
// system's separators, names outside the code page, and a rename over a file
// that is still open and mapped.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "files/fileerror.h"
#include "files/filesystem.h"
#include "files/fileview.h"
#include "testing/memoryfiles.h"
#include "files/tempname.h"
#include "files/wholefilereplace.h"
#include "testfiles.h"

namespace raffolo {
namespace {

using testing::Backend;
using testing::TestFiles;

struct PathCase {
    std::string path;
    std::string folder;    // folderOf
    std::string name;      // fileNameOf
    std::string tempPath;  // tempPathBeside(path, "temp2.dat")
};

#ifdef _WIN32
const std::vector<PathCase> kPathCases = {
    {"C:\\club\\people2.dat", "C:\\club", "people2.dat", "C:\\club\\temp2.dat"},
    {"C:\\people2.dat", "C:\\", "people2.dat", "C:\\temp2.dat"},
    {"C:people2.dat", "C:", "people2.dat", "C:temp2.dat"},
    {"C:/club/people2.dat", "C:/club", "people2.dat", "C:/club\\temp2.dat"},
    {"\\\\server\\share\\people2.dat", "\\\\server\\share", "people2.dat",
     "\\\\server\\share\\temp2.dat"},
    {"people2.dat", ".", "people2.dat", "temp2.dat"},
    {"club\\temp2.dat", "club", "temp2.dat", "club\\temp2.dat.new"},
};
#else
const std::vector<PathCase> kPathCases = {
    {"/home/ann/club/people2.dat", "/home/ann/club", "people2.dat",
     "/home/ann/club/temp2.dat"},
    {"/people2.dat", "/", "people2.dat", "/temp2.dat"},
    {"club/people2.dat", "club", "people2.dat", "club/temp2.dat"},
    {"club\\people2.dat", ".", "club\\people2.dat", "temp2.dat"},
    {"people2.dat", ".", "people2.dat", "temp2.dat"},
    {"club/temp2.dat", "club", "temp2.dat", "club/temp2.dat.new"},
};
#endif

TEST(FileLayerTest, PathsSplitAndJoinAtTheSystemsSeparators) {
    for (const PathCase& c : kPathCases) {
        EXPECT_EQ(folderOf(c.path), c.folder) << c.path;
        EXPECT_EQ(fileNameOf(c.path), c.name) << c.path;
        EXPECT_EQ(tempPathBeside(c.path, kDeleteTempName), c.tempPath) << c.path;
        if (c.folder != ".") {
            const std::string joined = joinPath(c.folder, c.name);
            EXPECT_EQ(folderOf(joined), c.folder) << joined;
            EXPECT_EQ(fileNameOf(joined), c.name) << joined;
        }
    }
}

// Files in memory where one name is a link to a file in a folder below;
// remembers the path of every file opened.
class LinkedFiles : public MemoryFiles {
public:
    LinkedFiles(std::string link, std::string target)
        : link_(std::move(link)), target_(std::move(target)) {}
    std::string followLinks(const std::string& path) override {
        return path == link_ ? target_ : path;
    }
    std::unique_ptr<OpenFile> openFile(const std::string& path, File::Mode mode) override {
        opened.push_back(path);
        return MemoryFiles::openFile(path, mode);
    }
    std::vector<std::string> opened;

private:
    std::string link_;
    std::string target_;
};

// The replacement of a file reached through a link writes its temporary file
// beside the file linked to, whatever separators the paths use.
TEST(FileLayerTest, AReplacementThroughALinkMakesItsTemporaryBesideTheLinkedFile) {
    const std::string folder = joinPath(joinPath("/", "club"), "");
    const std::string link = joinPath(folder, "people2.dat");
    const std::string target = joinPath(joinPath(folder, "real"), "people2.dat");
    LinkedFiles files(link, target);
    files.put(target, "old");
    const std::string tempPath = tempPathBeside(link, kSortTempName);
    ASSERT_EQ(folderOf(tempPath), folderOf(link));
    const auto unconfirmed =
        replaceWholeFile(files, link, tempPath, [](File& temp) { temp.writeAt(0, "new", 3); });
    EXPECT_FALSE(unconfirmed.has_value());
    EXPECT_EQ(files.paths(), std::vector<std::string>{target});
    EXPECT_EQ(files.contents(target), "new");
    const std::string beside = joinPath(folderOf(target), kSortTempName);
    EXPECT_NE(std::find(files.opened.begin(), files.opened.end(), beside), files.opened.end())
        << "no temporary file at " << beside;
}

// Files in memory where a leftover temporary file cannot be opened: before
// it fails, each open of it runs `beforeOpen` (another copy at work).
class UnopenableLeftover : public MemoryFiles {
public:
    explicit UnopenableLeftover(std::string path) : path_(std::move(path)) {}
    std::unique_ptr<OpenFile> openFile(const std::string& path, File::Mode mode) override {
        if (path != path_ || mode == File::Mode::CreateNew) return MemoryFiles::openFile(path, mode);
        if (beforeOpen) beforeOpen();
        throw FileError("open", path, "Permission denied");
    }
    std::function<void()> beforeOpen;

private:
    std::string path_;
};

// A leftover that can be neither read nor written is removed by its name;
// but when it went meanwhile and another copy made the name its new file
// (its replacement just renamed into place, the next one begun), that file
// is the other copy's and stays.
TEST(FileLayerTest, ALeftoverIsRemovedByNameOnlyWhileItIsStillTheSameFile) {
    const std::string temp = joinPath(joinPath("/", "club"), kDeleteTempName);
    {
        UnopenableLeftover files(temp);
        files.put(temp, "left over");
        removeLeftover(files, temp);
        EXPECT_FALSE(files.fileExists(temp));
    }
    UnopenableLeftover files(temp);
    files.put(temp, "left over");
    files.beforeOpen = [&] {
        files.beforeOpen = nullptr;
        files.removeFile(temp);
        files.put(temp, "the other copy's new file");
    };
    removeLeftover(files, temp);
    ASSERT_TRUE(files.fileExists(temp));
    EXPECT_EQ(files.contents(temp), "the other copy's new file");
}

// What follows holds on the platform's file system and on the one in memory.
class FileLayerOnEach : public testing::OnEachBackend {};

TEST_P(FileLayerOnEach, NamesOutsideTheCodePageWorkEverywhere) {
    // UTF-8 names: Greek, CJK and an emoji need more than any 8-bit code page.
    const std::string path = folder.file("Cl\xCE\xB1\xCE\xB2 \xE6\xA5\xBD \xF0\x9F\x8E\x9F.dat");
    {
        File file = files.open(path, File::Mode::ReadWrite);
        file.writeAt(0, "abc", 3);
        file.close();
    }
    EXPECT_TRUE(files.fileExists(path));
    const std::string renamed = folder.file("\xC3\x9C" "berall.dat");
    files.renameFile(path, renamed);
    EXPECT_FALSE(files.fileExists(path));
    File file = files.open(renamed, File::Mode::Read);
    char bytes[3] = {};
    file.readAt(0, bytes, 3);
    EXPECT_EQ(std::string(bytes, 3), "abc");
    file.close();
    files.removeFile(renamed);
    EXPECT_FALSE(files.fileExists(renamed));
}

TEST_P(FileLayerOnEach, RenameReplacesAFileThatIsOpenAndMapped) {
    // Delete and Alphabetize rename their new file over the database while
    // they still read the old one; the old handle and view keep the old bytes.
    const std::string target = folder.file("club.dat");
    const std::string temp = folder.file("tempdb.dat");
    folder.write("club.dat", "old content");
    folder.write("tempdb.dat", "new content");
    {
        File old = files.open(target, File::Mode::Read);
        const FileView view = FileView::map(old);
        files.renameFile(temp, target);
        EXPECT_EQ(folder.read("club.dat"), "new content");
        EXPECT_FALSE(folder.exists("tempdb.dat"));
        EXPECT_EQ(std::string(view.data(), view.size()), "old content");
        char bytes[3] = {};
        old.readAt(0, bytes, 3);
        EXPECT_EQ(std::string(bytes, 3), "old");
        old.close();
    }
    // Nothing is left beside it once the old file is let go.
    EXPECT_EQ(folder.snapshot(), (std::map<std::string, std::string>{{"club.dat", "new content"}}));
}

TEST_P(FileLayerOnEach, FailuresNameTheFileAndAFolderIsNoFile) {
    const std::string missing = folder.file("missing.dat");
    try {
        files.open(missing, File::Mode::Read);
        ADD_FAILURE() << "opened a missing file";
    } catch (const FileError& error) {
        EXPECT_EQ(error.path(), missing);
        EXPECT_FALSE(error.reason().empty());
    }
    folder.makeFolder("sub");
    EXPECT_THROW(files.open(folder.file("sub"), File::Mode::ReadWrite), FileError);
    folder.write("new.txt", "x");
    EXPECT_THROW(files.renameFile(folder.file("new.txt"), folder.file("sub")), FileError);
    EXPECT_EQ(folder.snapshot().at("sub"), "<folder>");
    EXPECT_NO_THROW(files.removeFile(missing, true));
    EXPECT_THROW(files.removeFile(missing), FileError);
}

INSTANTIATE_TEST_SUITE_P(Backends, FileLayerOnEach, testing::kBothBackends, testing::backendName);

}  // namespace
}  // namespace raffolo
