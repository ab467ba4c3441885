// Real devices, through the program's own code: a full disk (tmpfs of a few
// pages: ENOSPC and short writes), a read-only medium (EROFS) and immutable
// files (EPERM on ext4). Runs only as root on Linux; skipped elsewhere.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "mountguard.h"
#include "store/fileerror.h"
#include "store/recordfile.h"
#include "store/saving.h"
#include "tempfolder.h"

namespace raffolo {
namespace {

using testing::MountGuard;
using testing::TempFolder;

std::string people(int count, char mark = 'p') {
    std::string bytes;
    for (int i = 0; i < count; ++i) {
        PersonRecord p;
        p.setField(PersonField::LastName, std::string("Person") + mark + std::to_string(i));
        p.setField(PersonField::Notes, std::string(200, static_cast<char>('a' + i % 26)));
        bytes.append(p.data(), kPersonRecordSize);
    }
    return bytes;
}

AppState stateFor(const std::string& path) {
    AppState state;
    state.databasePath = path;
    splitDatabasePath(state);
    state.currentPerson.setField(PersonField::LastName, "Newcomer");
    state.currentPerson.setField(PersonField::Notes, std::string(255, 'n'));
    return state;
}

std::string reasonOf(int error) {
    return std::strerror(error);
}

// Expects `work` to throw a FileError for `path` whose reason is `error`'s.
template <typename Work>
void expectFileError(Work work, const std::string& path, int error) {
    try {
        work();
        ADD_FAILURE() << "no FileError for " << path;
    } catch (const FileError& e) {
        EXPECT_EQ(e.path(), path) << e.what();
        EXPECT_EQ(e.reason(), reasonOf(error)) << e.what();
    }
}

class RealDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string reason = testing::mountUnavailableReason();
        if (!reason.empty()) GTEST_SKIP() << "Real-device tests skipped: " << reason;
        mountPoint_ = (folder_.path() / "mnt").string();
        std::filesystem::create_directory(mountPoint_);
    }

    // Mounting can be refused even to root (a container without the right).
    bool usable(const MountGuard& guard) {
        if (guard.mounted() && guard.failure().empty()) return true;
        skipReason_ = guard.failure();
        return false;
    }

    TempFolder folder_;
    std::string mountPoint_;
    std::string skipReason_;
};

TEST_F(RealDeviceTest, FullDiskKeepsWholeRecordsAndSaysSo) {
    const MountGuard disk = MountGuard::tmpfs(mountPoint_, 8 * 4096);
    if (!usable(disk)) GTEST_SKIP() << skipReason_;
    const std::string path = mountPoint_ + "/people2.dat";
    const std::string before = people(3);
    {
        RecordFile file = openPeople(path);
        file.file().writeAt(0, before.data(), before.size());
        file.close();
    }

    // Multi-Save runs into the full disk: whole copies stay, the rest is
    // reported with the file and the reason.
    AppState state = stateFor(path);
    const MultiSaveResult result = multiSave(state, 1000, {});
    ASSERT_TRUE(result.error.has_value());
    EXPECT_EQ(result.error->path(), path);
    EXPECT_EQ(result.error->reason(), reasonOf(ENOSPC));
    EXPECT_GT(result.written, 0);
    EXPECT_LT(result.written, 1000);
    const auto size = std::filesystem::file_size(path);
    EXPECT_EQ(size, (3 + result.written) * kPersonRecordSize) << "a torn record";
    EXPECT_EQ(state.currentRecord, 3 + result.written);
    {
        RecordFile file = openPeople(path, File::Mode::Read);
        std::string onDisk(size, '\0');
        file.file().readAt(0, onDisk.data(), size);
        EXPECT_EQ(onDisk.substr(0, before.size()), before);
        for (std::int64_t n = 4; n <= file.wholeRecords(); ++n)
            EXPECT_EQ(readPerson(file, n), state.currentPerson) << "copy " << n;
    }

    // The disk is full now: Save Single fails (a short write, then no
    // space) and leaves the file as it was.
    AppState single = stateFor(path);
    expectFileError([&] { saveSingle(single); }, path, ENOSPC);
    EXPECT_EQ(std::filesystem::file_size(path), size);

    // Counting still works on a full disk.
    totalRecords(single);
    EXPECT_EQ(single.recordCount, 3 + result.written);
}

TEST_F(RealDeviceTest, ReadOnlyMediumIsReadButNeverWritten) {
    const std::string source = (folder_.path() / "medium").string();
    std::filesystem::create_directory(source);
    folder_.write("medium/club.dat", people(3));
    const MountGuard medium = MountGuard::readOnlyBind(source, mountPoint_);
    if (!usable(medium)) GTEST_SKIP() << skipReason_;
    const std::string path = mountPoint_ + "/club.dat";

    AppState state = stateFor(path);
    totalRecords(state);
    EXPECT_EQ(state.recordCount, 3);
    EXPECT_EQ(firstRecordOf(path), 1);
    {
        RecordFile file = openPeople(path, File::Mode::Read);
        EXPECT_EQ(std::string(readPerson(file, 2).field(PersonField::LastName)).substr(0, 8),
                  "Personp1");
    }

    expectFileError([&] { saveSingle(state); }, path, EROFS);
    // The database cannot be opened for writing: nothing is copied.
    expectFileError([&] { multiSave(state, 5, {}); }, path, EROFS);
    expectFileError(
        [&] { totalRecords(*std::make_unique<AppState>(stateFor(mountPoint_ + "/new.dat"))); },
        mountPoint_ + "/new.dat", EROFS);
    EXPECT_EQ(folder_.read("medium/club.dat"), people(3));
}

TEST_F(RealDeviceTest, ImmutableDatabaseIsReadButNeverWritten) {
    const MountGuard disk =
        MountGuard::ext4Image((folder_.path() / "disk.img").string(), mountPoint_, 4 << 20);
    if (!usable(disk)) GTEST_SKIP() << skipReason_;
    const std::string path = mountPoint_ + "/club.dat";
    {
        RecordFile file = openPeople(path);
        const std::string before = people(3);
        file.file().writeAt(0, before.data(), before.size());
        file.close();
    }
    testing::ImmutableGuard unlock(path);
    if (!testing::setImmutable(path, true))
        GTEST_SKIP() << "the file system does not support chattr +i";

    AppState state = stateFor(path);
    totalRecords(state);
    EXPECT_EQ(state.recordCount, 3);
    expectFileError([&] { saveSingle(state); }, path, EPERM);
    // The database cannot be opened for writing: nothing is copied.
    expectFileError([&] { multiSave(state, 5, {}); }, path, EPERM);
    EXPECT_EQ(std::filesystem::file_size(path), 3u * kPersonRecordSize);
}

}  // namespace
}  // namespace raffolo
