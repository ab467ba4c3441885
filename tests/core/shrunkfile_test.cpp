// A database that another program shortens while a command reads it: the
// command fails with a clear message, never ends the program, and writes
// nothing read from beyond the new end. All Delete never shortens the file
// under another copy that still reads it.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <utility>

#include "commands/alphabetize.h"
#include "commands/clearomits.h"
#include "commands/deleterecords.h"
#include "commands/locate.h"
#include "files/fileerror.h"
#include "files/fileview.h"
#include "othercopy.h"
#include "peoplefixture.h"
#include "pick/randompick.h"
#include "tempfolder.h"

namespace raffolo {
namespace {

using testing::makePeople;
using testing::numberedPeople;
using testing::OtherCopy;
using testing::recordBytes;
using testing::stateFor;
using testing::TempFolder;
using testing::writePeople;

// An open file that passes everything to `inner`; the files below run a
// hook at one of its steps.
class ForwardedFile : public OpenFile {
public:
    explicit ForwardedFile(std::unique_ptr<OpenFile> inner)
        : OpenFile(inner->path()), inner_(std::move(inner)) {}

    std::uint64_t size() const override { return inner_->size(); }
    std::size_t readSomeAt(std::uint64_t offset, char* buffer, std::size_t size) const override {
        return inner_->readSomeAt(offset, buffer, size);
    }
    void writeAt(std::uint64_t offset, const char* data, std::size_t size) override {
        inner_->writeAt(offset, data, size);
    }
    void cutBack(std::uint64_t size) override { inner_->cutBack(size); }
    void sync() override { inner_->sync(); }
    void close() override { inner_->close(); }
    bool tryLock(File::LockKind kind) override { return inner_->tryLock(kind); }
    void unlock() noexcept override { inner_->unlock(); }
    bool isAt(const std::string& path) const override { return inner_->isAt(path); }
    FileIdentity identity() const override { return inner_->identity(); }
    void takeAccessOf(const std::string& path) override { inner_->takeAccessOf(path); }
    FileView map(bool sequential) const override { return inner_->map(sequential); }
    std::size_t copyFrom(const OpenFile& from, std::uint64_t fromOffset, std::size_t size,
                         std::uint64_t toOffset) override {
        return inner_->copyFrom(from, fromOffset, size, toOffset);
    }

private:
    std::unique_ptr<OpenFile> inner_;
};

// An open file that runs `hook` once a view of it is made, before anything
// is read through that view.
class HookedFile final : public ForwardedFile {
public:
    HookedFile(std::unique_ptr<OpenFile> inner, std::function<void()> hook)
        : ForwardedFile(std::move(inner)), hook_(std::move(hook)) {}

    FileView map(bool sequential) const override {
        FileView view = ForwardedFile::map(sequential);
        hook_();
        return view;
    }
    std::size_t copyFrom(const OpenFile&, std::uint64_t, std::size_t, std::uint64_t) override {
        return 0;
    }

private:
    std::function<void()> hook_;
};

// The real file system; views of the file at `path` run `hook` when made.
class AfterMapping final : public FileSystemWrapper {
public:
    AfterMapping(std::string path, std::function<void()> hook)
        : FileSystemWrapper(systemFiles()), path_(std::move(path)), hook_(std::move(hook)) {}
    std::unique_ptr<OpenFile> openFile(const std::string& path, File::Mode mode) override {
        std::unique_ptr<OpenFile> file = FileSystemWrapper::openFile(path, mode);
        if (path != path_) return file;
        return std::make_unique<HookedFile>(std::move(file), hook_);
    }

private:
    std::string path_;
    std::function<void()> hook_;
};

constexpr int kPeople = 4000;  // about 2 MB, many pages
constexpr std::uint64_t kLeft = 10 * kPersonRecordSize;

struct Reader {
    const char* name;
    std::function<void(AppState& state)> run;
};

void pickFrom(AppState& state, std::int64_t count) {
    PickRequest request;
    request.databasePath = state.databasePath;
    request.historyPath = joinPath(folderOf(state.databasePath), "history.dat");
    request.count = count;
    request.pickDate = "05-17-2001";
    request.seed = fixedDrawSeed(7);
    request.flushToDisk = false;
    request.files = state.files;
    runPick(request, state.currentPerson, [](const std::string&) {});
}

const Reader kReaders[] = {
    {"Locate",
     [](AppState& state) {
         PersonRecord last;
         searchPeople(*state.files, state.databasePath, "", last);
     }},
    {"Alphabetize", [](AppState& state) { static_cast<void>(alphabetize(state)); }},
    {"Clear Omits", [](AppState& state) { static_cast<void>(clearOmits(state)); }},
    {"Pick", [](AppState& state) { pickFrom(state, 50); }},
    // Enough to read the file's pages ahead on another thread.
    {"Large pick", [](AppState& state) { pickFrom(state, 1000); }},
};

// Another program cuts the database down to 10 records just after the
// command has mapped it: the command reports the file and the reason, the
// file keeps the 10 records it was cut to, and no pick reaches the history.
TEST(ShrunkFileTest, ACommandReadingAFileCutShortFailsAndWritesNothing) {
    for (const Reader& reader : kReaders) {
        SCOPED_TRACE(reader.name);
        TempFolder folder;
        const std::string path = folder.file("club.dat");
        std::vector<testing::Person> people = numberedPeople(kPeople);
        for (std::size_t i = 0; i < people.size(); i += 3) people[i].omit = "Y";
        const std::string bytes = recordBytes(makePeople(people));
        folder.write("club.dat", bytes);
        OtherCopy cutter({[path](AppState&) {
            std::filesystem::resize_file(path, kLeft);
            return std::string("cut");
        }});
        AfterMapping files(path, [&] { EXPECT_EQ(cutter.step(), "cut"); });
        AppState state = stateFor(path, 1);
        state.files = &files;
        try {
            reader.run(state);
            ADD_FAILURE() << "no failure";
        } catch (const FileError& error) {
            EXPECT_EQ(error.path(), path) << error.what();
            EXPECT_EQ(error.reason(), FileView::kShortenedReason) << error.what();
        }
        EXPECT_EQ(folder.read("club.dat"), bytes.substr(0, kLeft));
        EXPECT_FALSE(folder.exists("history.dat") && folder.size("history.dat") > 0);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                                std::filesystem::directory_iterator()),
                  folder.exists("history.dat") ? 2 : 1)
            << "a temporary file was left";
    }
}

// An open file that runs `hook` once after its first write.
class AfterFirstWrite final : public ForwardedFile {
public:
    AfterFirstWrite(std::unique_ptr<OpenFile> inner, std::function<void()> hook)
        : ForwardedFile(std::move(inner)), hook_(std::move(hook)) {}

    void writeAt(std::uint64_t offset, const char* data, std::size_t size) override {
        ForwardedFile::writeAt(offset, data, size);
        if (hook_) std::exchange(hook_, nullptr)();
    }

private:
    std::function<void()> hook_;
};

// The real file system; the first write to the file at `path` runs `hook`.
class AfterWriting final : public FileSystemWrapper {
public:
    AfterWriting(std::string path, std::function<void()> hook)
        : FileSystemWrapper(systemFiles()), path_(std::move(path)), hook_(std::move(hook)) {}
    std::unique_ptr<OpenFile> openFile(const std::string& path, File::Mode mode) override {
        std::unique_ptr<OpenFile> file = FileSystemWrapper::openFile(path, mode);
        if (path != path_ || !hook_) return file;
        return std::make_unique<AfterFirstWrite>(std::move(file), std::exchange(hook_, nullptr));
    }

private:
    std::string path_;
    std::function<void()> hook_;
};

// Another program cuts the database short after the pick has read it whole
// and while it writes the batch (its history records are on file, its
// stamps not yet). The file is one page, so what the pick still reads past
// the new end are zeros, not a fault: the stamps meant for records now past
// the end are not written, the file is not lengthened again with records of
// zeros, and the batch is taken back from the history.
TEST(ShrunkFileTest, APickNeverLengthensAFileCutShortWhileItWrites) {
    const std::uint64_t cuts[] = {2 * kPersonRecordSize, 2 * kPersonRecordSize + 260};
    for (const std::uint64_t cut : cuts) {
        SCOPED_TRACE(cut);
        TempFolder folder;
        const std::string path = folder.file("club.dat");
        const std::string history = folder.file("history.dat");
        const std::string bytes = recordBytes(makePeople(numberedPeople(7)));
        folder.write("club.dat", bytes);
        OtherCopy cutter({[path, cut](AppState&) {
            std::filesystem::resize_file(path, cut);
            return std::string("cut");
        }});
        AfterWriting files(history, [&] { EXPECT_EQ(cutter.step(), "cut"); });
        AppState state = stateFor(path, 1);
        state.files = &files;
        try {
            pickFrom(state, 5);
            ADD_FAILURE() << "no failure";
        } catch (const FileError& error) {
            EXPECT_EQ(error.path(), path) << error.what();
            EXPECT_EQ(error.reason(), File::kShortenedReason) << error.what();
        }
        EXPECT_EQ(folder.size("club.dat"), cut);
        EXPECT_EQ(folder.read("club.dat"), bytes.substr(0, cut));
        EXPECT_EQ(folder.size("history.dat"), 0u);
    }
}

// A pick of many people runs in one process while another program cuts the
// database to 4 MB at a moment drawn at random. Whatever the moment, the
// file is never longer than the cut left it and holds no record of zeros;
// and the pick ends within a time limit, which fails the test instead of
// hanging it.
TEST(ShrunkFileTest, APickCutShortAtAnyMomentNeverLengthensTheFileAgain) {
    constexpr int kMany = 20000;  // about 10 MB
    constexpr std::uint64_t kCut = std::uint64_t{4} << 20;
    constexpr auto kLimit = std::chrono::seconds(60);
    std::mt19937 random(20261213);
    for (int attempt = 0; attempt < 8; ++attempt) {
        SCOPED_TRACE(attempt);
        TempFolder folder;
        const std::string path = folder.file("club.dat");
        writePeople(path, numberedPeople(kMany));
        std::fflush(nullptr);
        const pid_t picker = ::fork();
        ASSERT_GE(picker, 0);
        if (picker == 0) {
            try {
                AppState state = stateFor(path, 1);
                pickFrom(state, kMany / 2);
            } catch (...) {
            }
            ::_exit(0);
        }
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 150000)(random)));
        std::filesystem::resize_file(path, kCut);
        const auto deadline = std::chrono::steady_clock::now() + kLimit;
        int status = 0;
        while (::waitpid(picker, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(picker, SIGKILL);
                ::waitpid(picker, &status, 0);
                FAIL() << "the pick did not end within the time limit";
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_LE(folder.size("club.dat"), kCut);
        const std::string bytes = folder.read("club.dat");
        const std::string zeros(kPersonRecordSize, '\0');
        for (std::size_t at = 0; at + kPersonRecordSize <= bytes.size(); at += kPersonRecordSize)
            ASSERT_NE(bytes.compare(at, kPersonRecordSize, zeros), 0)
                << "record " << at / kPersonRecordSize + 1 << " is zeros";
    }
}

// All Delete in one copy while another copy searches: the search reads the
// records it started on, whole, and the database is empty after.
TEST(ShrunkFileTest, AllDeleteLeavesAReaderOfTheOldFileWhole) {
    TempFolder folder;
    const std::string path = folder.file("club.dat");
    writePeople(path, numberedPeople(kPeople));
    OtherCopy owner({[path](AppState&) {
        AppState state = stateFor(path, 1);
        static_cast<void>(deleteAll(state));
        return std::to_string(state.recordCount);
    }});
    AfterMapping files(path, [&] { EXPECT_EQ(owner.step(), "0"); });
    PersonRecord last;
    const std::vector<std::string> items = searchPeople(files, path, "", last);
    ASSERT_EQ(items.size(), static_cast<std::size_t>(kPeople));
    EXPECT_EQ(items.back().substr(0, 5), "P4000");
    EXPECT_EQ(folder.size("club.dat"), 0u);
}

}  // namespace
}  // namespace raffolo
