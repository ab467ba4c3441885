#include <gtest/gtest.h>

#include <chrono>

#include "files/fileerror.h"
#include "files/filesystem.h"
#include "testfiles.h"

namespace raffolo {
namespace {

using testing::Backend;
using testing::TestFiles;
using Kind = File::LockKind;

// On the platform's file system and on the one in memory alike.
class FileLock : public testing::OnEachBackend {};

// Two handles opened separately conflict just as two copies of the program
// would: the lock belongs to the handle, not to the process.
TEST_P(FileLock, ExclusiveShutsOutEveryOtherHandleUntilUnlocked) {
    const std::string path = folder.file("club.dat");
    File owner = files.open(path, File::Mode::ReadWrite);
    File other = files.open(path, File::Mode::ReadWrite);
    ASSERT_TRUE(owner.tryLock(Kind::Exclusive));
    EXPECT_FALSE(other.tryLock(Kind::Exclusive));
    EXPECT_FALSE(other.tryLock(Kind::Shared));
    EXPECT_FALSE(other.lockWithin(Kind::Exclusive, std::chrono::milliseconds(30)));
    owner.unlock();
    EXPECT_TRUE(other.tryLock(Kind::Exclusive));
}

// A lock lasts no longer than its handle, closed or let go.
TEST_P(FileLock, GoesWithItsHandle) {
    const std::string path = folder.file("club.dat");
    File other = files.open(path, File::Mode::ReadWrite);
    {
        File owner = files.open(path, File::Mode::ReadWrite);
        ASSERT_TRUE(owner.tryLock(Kind::Exclusive));
        EXPECT_FALSE(other.tryLock(Kind::Shared));
        owner.close();
        EXPECT_TRUE(other.tryLock(Kind::Shared));
        other.unlock();
    }
    {
        File owner = files.open(path, File::Mode::ReadWrite);
        ASSERT_TRUE(owner.tryLock(Kind::Exclusive));
    }
    EXPECT_TRUE(other.tryLock(Kind::Exclusive));
}

TEST_P(FileLock, SharedLocksShareAndShutOutExclusive) {
    const std::string path = folder.file("club.dat");
    folder.write("club.dat", "");
    File first = files.open(path, File::Mode::Read);
    File second = files.open(path, File::Mode::Read);
    File writer = files.open(path, File::Mode::ReadWrite);
    ASSERT_TRUE(first.tryLock(Kind::Shared));
    EXPECT_TRUE(second.tryLock(Kind::Shared));
    EXPECT_FALSE(writer.tryLock(Kind::Exclusive));
}

// The commands open and close the database all the time; none of that may
// drop the lock held on a handle of its own.
TEST_P(FileLock, SurvivesOtherHandlesClosingAndLeavesTheContentAlone) {
    const std::string path = folder.file("club.dat");
    File owner = files.open(path, File::Mode::ReadWrite);
    ASSERT_TRUE(owner.tryLock(Kind::Exclusive));
    {
        File command = files.open(path, File::Mode::ReadWrite);
        command.writeAt(0, "abc", 3);
        command.close();
    }
    File reader = files.open(path, File::Mode::Read);
    char bytes[3] = {};
    reader.readAt(0, bytes, 3);
    EXPECT_EQ(std::string(bytes, 3), "abc");
    EXPECT_FALSE(reader.tryLock(Kind::Shared));
    EXPECT_EQ(folder.read("club.dat"), "abc");
}

TEST_P(FileLock, IsAtTellsWhenTheNameWasRenamedOver) {
    const std::string path = folder.file("club.dat");
    File old = files.open(path, File::Mode::ReadWrite);
    EXPECT_TRUE(old.isAt(path));
    folder.write("new.dat", "x");
    files.renameFile(folder.file("new.dat"), path);
    EXPECT_FALSE(old.isAt(path));
    files.removeFile(path);
    EXPECT_FALSE(old.isAt(path));
}

TEST_P(FileLock, CreateNewRefusesAnExistingFile) {
    folder.write("temp2.dat", "left over");
    EXPECT_THROW(files.open(folder.file("temp2.dat"), File::Mode::CreateNew), FileError);
    EXPECT_EQ(folder.read("temp2.dat"), "left over");
}

INSTANTIATE_TEST_SUITE_P(Backends, FileLock, testing::kBothBackends, testing::backendName);

}  // namespace
}  // namespace raffolo
