// Real devices, through the program's own code: a full disk (tmpfs of a few
// pages: ENOSPC and short writes), a read-only medium (EROFS) and immutable
// files (EPERM on ext4). Runs only as root on Linux; skipped elsewhere.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "exchange/importpeople.h"
#include "mountguard.h"
#include "peoplefixture.h"
#include "pick/randompick.h"
#include "commands/alphabetize.h"
#include "commands/deleterecords.h"
#include "commands/locate.h"
#include "files/fileerror.h"
#include "records/historyrecord.h"
#include "records/recordfile.h"
#include "commands/saving.h"
#include "tempfolder.h"

namespace raffolo {
namespace {

using testing::fullPerson;
using testing::makePeople;
using testing::MountGuard;
using testing::numberedPeople;
using testing::readPeople;
using testing::recordBytes;
using testing::stateFor;
using testing::TempFolder;

// The bytes of a database of `count` people, Person1 to PersonN.
std::string people(int count) {
    return recordBytes(makePeople(numberedPeople(count, "Person")));
}

// The person in the boxes when a command runs.
const PersonRecord kNewcomer = fullPerson("Newcomer");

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
        RecordFile file = openPeople(systemFiles(), path);
        file.file().writeAt(0, before.data(), before.size());
        file.close();
    }

    // Multi-Save runs into the full disk: whole copies stay, the rest is
    // reported with the file and the reason.
    AppState state = stateFor(path, 0, kNewcomer);
    const SaveOutcome result = multiSave(state, 1000, {});
    ASSERT_TRUE(result.stoppedBy.has_value());
    EXPECT_EQ(result.stoppedBy->path(), path);
    EXPECT_EQ(result.stoppedBy->reason(), reasonOf(ENOSPC));
    EXPECT_GT(result.written, 0);
    EXPECT_LT(result.written, 1000);
    const auto size = std::filesystem::file_size(path);
    EXPECT_EQ(size, (3 + result.written) * kPersonRecordSize) << "a torn record";
    EXPECT_EQ(state.currentRecord, 3 + result.written);
    {
        RecordFile file = openPeople(systemFiles(), path, File::Mode::Read);
        std::string onDisk(size, '\0');
        file.file().readAt(0, onDisk.data(), size);
        EXPECT_EQ(onDisk.substr(0, before.size()), before);
        for (std::int64_t n = 4; n <= file.wholeRecords(); ++n)
            EXPECT_EQ(readPerson(file, n), state.currentPerson) << "copy " << n;
    }

    // The disk is full now: Save Single fails (a short write, then no
    // space) and leaves the file as it was.
    AppState single = stateFor(path, 0, kNewcomer);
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

    AppState state = stateFor(path, 0, kNewcomer);
    totalRecords(state);
    EXPECT_EQ(state.recordCount, 3);
    EXPECT_EQ(firstRecordOf(systemFiles(), path), 1);
    {
        RecordFile file = openPeople(systemFiles(), path, File::Mode::Read);
        EXPECT_EQ(std::string(readPerson(file, 2).field(PersonField::LastName)).substr(0, 8),
                  "Person2 ");
    }

    // Locate only reads.
    PersonRecord last;
    EXPECT_EQ(searchPeople(systemFiles(), path, "Person", last).size(), 3u);
    EXPECT_EQ(std::string(last.field(PersonField::LastName)).substr(0, 8), "Person3 ");

    expectFileError([&] { saveSingle(state); }, path, EROFS);
    // The database cannot be opened for writing: nothing is copied.
    expectFileError([&] { multiSave(state, 5, {}); }, path, EROFS);
    expectFileError(
        [&] {
            totalRecords(
                *std::make_unique<AppState>(stateFor(mountPoint_ + "/new.dat", 0, kNewcomer)));
        },
        mountPoint_ + "/new.dat", EROFS);
    EXPECT_EQ(folder_.read("medium/club.dat"), people(3));
}

TEST_F(RealDeviceTest, ImmutableDatabaseIsReadButNeverWritten) {
    const MountGuard disk =
        MountGuard::ext4Image((folder_.path() / "disk.img").string(), mountPoint_, 4 << 20);
    if (!usable(disk)) GTEST_SKIP() << skipReason_;
    const std::string path = mountPoint_ + "/club.dat";
    {
        RecordFile file = openPeople(systemFiles(), path);
        const std::string before = people(3);
        file.file().writeAt(0, before.data(), before.size());
        file.close();
    }
    testing::ImmutableGuard unlock(path);
    if (!testing::setImmutable(path, true))
        GTEST_SKIP() << "the file system does not support chattr +i";

    AppState state = stateFor(path, 0, kNewcomer);
    totalRecords(state);
    EXPECT_EQ(state.recordCount, 3);
    expectFileError([&] { saveSingle(state); }, path, EPERM);
    // The database cannot be opened for writing: nothing is copied.
    expectFileError([&] { multiSave(state, 5, {}); }, path, EPERM);
    EXPECT_EQ(std::filesystem::file_size(path), 3u * kPersonRecordSize);
}

// Writes `bytes` as a file through the program's own file layer.
void writeThrough(const std::string& path, const std::string& bytes) {
    File file = systemFiles().open(path, File::Mode::Replace);
    file.writeAt(0, bytes.data(), bytes.size());
    file.close();
}

std::string exchangeLines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "\"Imported" + std::to_string(i) + "\",\"First\"\r\n";
    return text;
}

ExchangeTicks lastAndFirst() {
    ExchangeTicks ticks{};
    ticks[0] = ticks[1] = true;
    return ticks;
}

std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(RealDeviceTest, FullDiskStopsEveryCommandCleanly) {
    // 40 pages: the database takes 30, leaving too little room for the
    // temporary copy that Delete and Alphabetize build.
    const MountGuard disk = MountGuard::tmpfs(mountPoint_, 40 * 4096);
    if (!usable(disk)) GTEST_SKIP() << skipReason_;
    const std::string path = mountPoint_ + "/club.dat";
    const std::string history = mountPoint_ + "/history.dat";
    const std::string before = people(230);
    writeThrough(path, before);
    writeThrough(history, std::string(3 * kHistoryRecordSize, 'h'));
    // The exchange file lives elsewhere; only the database is on the small disk.
    folder_.write("in.txt", exchangeLines(2000));

    AppState state = stateFor(path, 0, kNewcomer);
    state.currentRecord = 5;
    expectFileError([&] { deleteRecord(state); }, mountPoint_ + "/temp2.dat", ENOSPC);
    state.currentRecord = 1;
    expectFileError([&] { alphabetize(state); }, mountPoint_ + "/tempdb.dat", ENOSPC);
    EXPECT_EQ(folder_.read("mnt/club.dat"), before);
    EXPECT_EQ(filesIn(mountPoint_), (std::vector<std::string>{"club.dat", "history.dat"}));

    // The import fills the disk: whole people only, and it says how many.
    const ImportOutcome outcome =
        importPeople({folder_.file("in.txt"), path, lastAndFirst(), "12/12/2026"});
    ASSERT_FALSE(outcome.succeeded());
    EXPECT_EQ(outcome.stoppedBy->path(), path);
    EXPECT_EQ(outcome.stoppedBy->reason(), reasonOf(ENOSPC));
    const std::string after = folder_.read("mnt/club.dat");
    EXPECT_EQ(after.size(), before.size() + outcome.appended * kPersonRecordSize);
    EXPECT_EQ(after.substr(0, before.size()), before);

    // Filled to a page of room: a pick's batches reach the history whole or
    // not at all, and the people stamped are the picks it lists.
    const std::uintmax_t room = std::filesystem::space(mountPoint_).available;
    ASSERT_GT(room, 4096u);
    folder_.write("mnt/filler", std::string(room - 4096, 'f'));
    PickRequest request{path, history, 200, "12-12-2026", fixedDrawSeed(7)};
    request.picksPerBatch = 10;
    PersonRecord current;
    std::int64_t listed = 0;
    expectFileError([&] { runPick(request, current, [&](const std::string&) { ++listed; }); },
                    history, ENOSPC);
    EXPECT_GT(listed, 0);
    EXPECT_EQ(std::filesystem::file_size(history) % kHistoryRecordSize, 0u);
    const std::vector<HistoryRecord> picks = readHistory(systemFiles(), history);
    EXPECT_EQ(picks.front().pickDate(), std::string(10, 'h'));
    EXPECT_EQ(static_cast<std::int64_t>(picks.size()), 3 + listed);
    std::int64_t stamped = 0;
    for (const PersonRecord& person : readPeople(path)) stamped += person.timesPicked();
    EXPECT_EQ(stamped, listed);
}

// Runs a pick of one from club.dat in `folder` into `history`; it must fail on the
// history with `error`, and stamp nobody.
void expectPickRefusedByHistory(const TempFolder& folder, const std::string& history, int error) {
    const std::string before = folder.read("club.dat");
    PersonRecord current;
    expectFileError(
        [&] {
            runPick({folder.file("club.dat"), history, 1, "12-12-2026", 1}, current,
                    [](const std::string&) {});
        },
        history, error);
    EXPECT_EQ(folder.read("club.dat"), before) << "a pick the history lacks was stamped";
}

TEST_F(RealDeviceTest, ReadOnlyMediumRefusesEveryCommandCleanly) {
    const std::string source = (folder_.path() / "medium").string();
    std::filesystem::create_directory(source);
    const std::string before = people(4);
    folder_.write("medium/club.dat", before);
    folder_.write("medium/history.dat", std::string(2 * kHistoryRecordSize, 'h'));
    folder_.write("in.txt", exchangeLines(3));
    const MountGuard medium = MountGuard::readOnlyBind(source, mountPoint_);
    if (!usable(medium)) GTEST_SKIP() << skipReason_;
    const std::string path = mountPoint_ + "/club.dat";

    AppState state = stateFor(path, 0, kNewcomer);
    state.currentRecord = 2;
    // Refused on the database itself, before any temporary file is made.
    expectFileError([&] { deleteRecord(state); }, path, EROFS);
    expectFileError([&] { alphabetize(state); }, path, EROFS);
    const ImportOutcome outcome =
        importPeople({folder_.file("in.txt"), path, lastAndFirst(), "12/12/2026"});
    ASSERT_FALSE(outcome.succeeded());
    EXPECT_EQ(outcome.stoppedBy->reason(), reasonOf(EROFS));
    EXPECT_EQ(outcome.appended, 0);
    // A pick from a database elsewhere cannot add to the history here.
    folder_.write("club.dat", before);
    expectPickRefusedByHistory(folder_, mountPoint_ + "/history.dat", EROFS);
    // The history is still listed.
    EXPECT_EQ(readHistory(systemFiles(), mountPoint_ + "/history.dat").size(), 2u);
    EXPECT_EQ(folder_.read("medium/club.dat"), before);
    EXPECT_EQ(filesIn(source), (std::vector<std::string>{"club.dat", "history.dat"}));
}

TEST_F(RealDeviceTest, ImmutableFilesRefuseEveryCommandCleanly) {
    const MountGuard disk =
        MountGuard::ext4Image((folder_.path() / "disk.img").string(), mountPoint_, 4 << 20);
    if (!usable(disk)) GTEST_SKIP() << skipReason_;
    const std::string path = mountPoint_ + "/club.dat";
    const std::string history = mountPoint_ + "/history.dat";
    const std::string before = people(4);
    writeThrough(path, before);
    writeThrough(history, std::string(2 * kHistoryRecordSize, 'h'));
    folder_.write("in.txt", exchangeLines(3));
    testing::ImmutableGuard unlockDatabase(path);
    testing::ImmutableGuard unlockHistory(history);
    if (!testing::setImmutable(path, true) || !testing::setImmutable(history, true))
        GTEST_SKIP() << "the file system does not support chattr +i";

    AppState state = stateFor(path, 0, kNewcomer);
    state.currentRecord = 2;
    // An immutable file cannot be written, so it is not replaced either.
    expectFileError([&] { deleteRecord(state); }, path, EPERM);
    expectFileError([&] { alphabetize(state); }, path, EPERM);
    const ImportOutcome outcome =
        importPeople({folder_.file("in.txt"), path, lastAndFirst(), "12/12/2026"});
    ASSERT_FALSE(outcome.succeeded());
    EXPECT_EQ(outcome.stoppedBy->reason(), reasonOf(EPERM));
    folder_.write("club.dat", before);
    expectPickRefusedByHistory(folder_, history, EPERM);
    EXPECT_EQ(readHistory(systemFiles(), history).size(), 2u);
    EXPECT_EQ(folder_.read("mnt/club.dat"), before);
    const auto names = filesIn(mountPoint_);
    EXPECT_EQ(std::count(names.begin(), names.end(), "temp2.dat"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "tempdb.dat"), 0);
}

}  // namespace
}  // namespace raffolo
