#include <gtest/gtest.h>

#include <chrono>

#include "store/fileerror.h"
#include "store/filesystem.h"
#include "tempfolder.h"

namespace raffolo {
namespace {

using testing::TempFolder;
using Kind = File::LockKind;

// Two handles opened separately conflict just as two copies of the program
// would: the lock belongs to the handle, not to the process.
TEST(FileLock, ExclusiveShutsOutEveryOtherHandleUntilUnlocked) {
    TempFolder folder;
    const std::string path = folder.file("club.dat");
    File owner = systemFiles().open(path, File::Mode::ReadWrite);
    File other = systemFiles().open(path, File::Mode::ReadWrite);
    ASSERT_TRUE(owner.tryLock(Kind::Exclusive));
    EXPECT_FALSE(other.tryLock(Kind::Exclusive));
    EXPECT_FALSE(other.tryLock(Kind::Shared));
    EXPECT_FALSE(other.lockWithin(Kind::Exclusive, std::chrono::milliseconds(30)));
    owner.unlock();
    EXPECT_TRUE(other.tryLock(Kind::Exclusive));
}

TEST(FileLock, SharedLocksShareAndShutOutExclusive) {
    TempFolder folder;
    const std::string path = folder.file("club.dat");
    folder.write("club.dat", "");
    File first = systemFiles().open(path, File::Mode::Read);
    File second = systemFiles().open(path, File::Mode::Read);
    File writer = systemFiles().open(path, File::Mode::ReadWrite);
    ASSERT_TRUE(first.tryLock(Kind::Shared));
    EXPECT_TRUE(second.tryLock(Kind::Shared));
    EXPECT_FALSE(writer.tryLock(Kind::Exclusive));
}

// The commands open and close the database all the time; none of that may
// drop the lock held on a handle of its own.
TEST(FileLock, SurvivesOtherHandlesClosingAndLeavesTheContentAlone) {
    TempFolder folder;
    const std::string path = folder.file("club.dat");
    File owner = systemFiles().open(path, File::Mode::ReadWrite);
    ASSERT_TRUE(owner.tryLock(Kind::Exclusive));
    {
        File command = systemFiles().open(path, File::Mode::ReadWrite);
        command.writeAt(0, "abc", 3);
        command.close();
    }
    File reader = systemFiles().open(path, File::Mode::Read);
    char bytes[3] = {};
    reader.readAt(0, bytes, 3);
    EXPECT_EQ(std::string(bytes, 3), "abc");
    EXPECT_FALSE(reader.tryLock(Kind::Shared));
    EXPECT_EQ(folder.size("club.dat"), 3u);
}

TEST(FileLock, IsAtTellsWhenTheNameWasRenamedOver) {
    TempFolder folder;
    const std::string path = folder.file("club.dat");
    File old = systemFiles().open(path, File::Mode::ReadWrite);
    EXPECT_TRUE(old.isAt(path));
    folder.write("new.dat", "x");
    systemFiles().renameFile(folder.file("new.dat"), path);
    EXPECT_FALSE(old.isAt(path));
    systemFiles().removeFile(path);
    EXPECT_FALSE(old.isAt(path));
}

TEST(FileLock, CreateNewRefusesAnExistingFile) {
    TempFolder folder;
    folder.write("temp2.dat", "left over");
    EXPECT_THROW(systemFiles().open(folder.file("temp2.dat"), File::Mode::CreateNew), FileError);
    EXPECT_EQ(folder.read("temp2.dat"), "left over");
}

}  // namespace
}  // namespace raffolo
