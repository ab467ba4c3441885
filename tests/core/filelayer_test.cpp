// The file layer's promises that hold on every system, whichever
// implementation (POSIX or Windows) is built: paths split and joined by the
// system's separators, names outside the code page, and a rename over a file
// that is still open and mapped.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/fileerror.h"
#include "store/filesystem.h"
#include "store/fileview.h"
#include "store/tempname.h"
#include "tempfolder.h"

namespace raffolo {
namespace {

using testing::TempFolder;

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

TEST(FileLayerTest, NamesOutsideTheCodePageWorkEverywhere) {
    // UTF-8 names: Greek, CJK and an emoji need more than any 8-bit code page.
    TempFolder folder;
    const std::string path = folder.file("Cl\xCE\xB1\xCE\xB2 \xE6\xA5\xBD \xF0\x9F\x8E\x9F.dat");
    {
        File file = systemFiles().open(path, File::Mode::ReadWrite);
        file.writeAt(0, "abc", 3);
        file.close();
    }
    EXPECT_TRUE(systemFiles().fileExists(path));
    const std::string renamed = folder.file("\xC3\x9C" "berall.dat");
    systemFiles().renameFile(path, renamed);
    EXPECT_FALSE(systemFiles().fileExists(path));
    File file = systemFiles().open(renamed, File::Mode::Read);
    char bytes[3] = {};
    file.readAt(0, bytes, 3);
    EXPECT_EQ(std::string(bytes, 3), "abc");
    file.close();
    systemFiles().removeFile(renamed);
    EXPECT_FALSE(systemFiles().fileExists(renamed));
}

TEST(FileLayerTest, RenameReplacesAFileThatIsOpenAndMapped) {
    // Delete and Alphabetize rename their new file over the database while
    // they still read the old one; the old handle and view keep the old bytes.
    TempFolder folder;
    const std::string target = folder.file("club.dat");
    const std::string temp = folder.file("tempdb.dat");
    folder.write("club.dat", "old content");
    folder.write("tempdb.dat", "new content");
    {
        File old = systemFiles().open(target, File::Mode::Read);
        const FileView view = FileView::map(old);
        systemFiles().renameFile(temp, target);
        EXPECT_EQ(folder.read("club.dat"), "new content");
        EXPECT_FALSE(folder.exists("tempdb.dat"));
        EXPECT_EQ(std::string(view.data(), view.size()), "old content");
        char bytes[3] = {};
        old.readAt(0, bytes, 3);
        EXPECT_EQ(std::string(bytes, 3), "old");
        old.close();
    }
    // Nothing is left beside it once the old file is let go.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"club.dat"});
}

TEST(FileLayerTest, FailuresNameTheFileAndAFolderIsNoFile) {
    TempFolder folder;
    const std::string missing = folder.file("missing.dat");
    try {
        systemFiles().open(missing, File::Mode::Read);
        ADD_FAILURE() << "opened a missing file";
    } catch (const FileError& error) {
        EXPECT_EQ(error.path(), missing);
        EXPECT_FALSE(error.reason().empty());
    }
    std::filesystem::create_directory(folder.path() / "sub");
    EXPECT_THROW(systemFiles().open(folder.file("sub"), File::Mode::ReadWrite), FileError);
    folder.write("new.txt", "x");
    EXPECT_THROW(systemFiles().renameFile(folder.file("new.txt"), folder.file("sub")), FileError);
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "sub"));
    EXPECT_NO_THROW(systemFiles().removeFile(missing, true));
    EXPECT_THROW(systemFiles().removeFile(missing), FileError);
}

}  // namespace
}  // namespace raffolo
