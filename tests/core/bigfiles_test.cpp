// Files far larger than memory allows to read whole: a draw log of a
// gigabyte of zeros, a valid log of a gigabyte, a history of two. Each
// command runs in a child process under a memory limit and a time limit.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "commands/historysearch.h"
#include "peoplefixture.h"
#include "pick/drawcheck.h"
#include "pick/drawcompletion.h"
#include "pick/drawjournal.h"
#include "pick/drawlog.h"
#include "pick/randompick.h"
#include "records/historyrecord.h"
#include "tempfolder.h"

namespace raffolo {
namespace {

using testing::TempFolder;
using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kGigabyte = std::uint64_t{1} << 30;
// How many times slower a build with sanitizers runs; its time limits
// stretch by as much. Its allocator holds freed memory back and reserves
// address space of its own, so the memory limit holds in the plain build
// only.
#if defined(__SANITIZE_ADDRESS__)
constexpr unsigned kSlower = 4;
constexpr bool kMemoryLimited = false;
#else
constexpr unsigned kSlower = 1;
constexpr bool kMemoryLimited = true;
#endif
// Memory a command may take beyond what the test process holds already.
constexpr std::uint64_t kMemoryAllowed = std::uint64_t{256} << 20;

// The virtual memory the process holds now.
std::uint64_t addressSpaceNow() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmSize:") {
            std::uint64_t kilobytes = 0;
            status >> kilobytes;
            return kilobytes * 1024;
        }
    }
    return 0;
}

// Runs `work` in a child process that may take kMemoryAllowed more memory
// and `seconds` of time (stretched under sanitizers); returns the time it took, in seconds, and gives
// the processor time it took in `cpuSeconds`. A child
// that fails, runs out of memory or out of time fails the test.
double runLimited(const std::function<void()>& work, unsigned seconds,
                  double* cpuSeconds = nullptr) {
    std::fflush(nullptr);
    const auto start = Clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        if (kMemoryLimited) {
            const rlimit memory{addressSpaceNow() + kMemoryAllowed,
                                addressSpaceNow() + kMemoryAllowed};
            ::setrlimit(RLIMIT_AS, &memory);
        }
        ::alarm(seconds * kSlower);
        try {
            work();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s\n", error.what());
            ::_exit(2);
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(::testing::Test::HasFailure() ? 3 : 0);
    }
    int status = 0;
    rusage usage{};
    while (::wait4(child, &status, 0, &usage) < 0) {
    }
    const double spent = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    if (cpuSeconds != nullptr) *cpuSeconds = cpu;
    std::printf("  (%.2f s, of which %.2f s on the processor, peak memory %ld MB)\n", spent, cpu,
                usage.ru_maxrss / 1024);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                : "exit status " + std::to_string(WEXITSTATUS(status)))
        << " after " << spent << " s";
    return spent;
}

PickRequest pickOf(const TempFolder& folder, std::uint64_t seed) {
    PickRequest request{folder.file("people2.dat"), folder.file("history.dat"), 3, "12-13-2026",
                        fixedDrawSeed(seed)};
    request.logPath = folder.file("draws.log");
    return request;
}

// A log of a gigabyte of zeros (a file extended without its data, as a
// crash can leave one): the start, a pick and the check each answer within
// seconds and in bounded memory, and the zeros stay where they are.
TEST(BigFilesTest, AGigabyteOfZerosInTheLog) {
    TempFolder folder;
    testing::writePeople(folder.file("people2.dat"), testing::numberedPeople(20, "C"));
    folder.write("draws.log", "");
    std::filesystem::resize_file(std::filesystem::path(folder.file("draws.log")), kGigabyte);
    const double start = runLimited(
        [&] { EXPECT_TRUE(completeInterruptedDraws(systemFiles(), folder.file("draws.log")).empty()); },
        20);
    const double pick = runLimited(
        [&] {
            PersonRecord current;
            const PickOutcome outcome = runPick(pickOf(folder, 1), current, [](const std::string&) {});
            EXPECT_EQ(outcome.draw, 1);
            EXPECT_NE(outcome.logKeptText.find("its last 1073741824 bytes"), std::string::npos)
                << outcome.logKeptText;
        },
        20);
    const double check = runLimited(
        [&] {
            const DrawLogCheck result = checkDrawLog(systemFiles(), folder.file("draws.log"));
            ASSERT_EQ(result.draws.size(), 1u);
            EXPECT_TRUE(result.draws[0].passed) << result.draws[0].verdict;
            ASSERT_EQ(result.problems.size(), 1u);
            EXPECT_NE(result.problems[0].find("Line 1 of"), std::string::npos) << result.problems[0];
        },
        30);
    EXPECT_GT(std::filesystem::file_size(folder.file("draws.log")), kGigabyte);
    std::printf("1 GB zero log: start %.2f s, pick %.2f s, check %.2f s\n", start, pick, check);
}

// A valid log of a gigabyte: the start reads it in bounded memory within a
// second or so, and a pick finds its last entry without reading the rest.
TEST(BigFilesTest, AGigabyteOfValidLog) {
    TempFolder folder;
    testing::writePeople(folder.file("people2.dat"), testing::numberedPeople(20, "C"));
    // The log is made in memory where the system has a file system there:
    // a gigabyte written to a disk shared with other work takes long.
    const std::filesystem::path inMemory("/dev/shm");
    const bool shm = std::filesystem::is_directory(inMemory);
    const std::string logPath =
        shm ? (inMemory / ("raffolo-" + std::to_string(::getpid()) + ".log")).string()
            : folder.file("draws.log");
    struct Remove {
        std::string path;
        ~Remove() { std::filesystem::remove(path); }
    } remove{logPath};
    {
        // Entries of about a megabyte each, chained.
        std::ofstream log(logPath, std::ios::binary);
        std::string notes;
        for (int i = 0; i < 12000; ++i) notes += "note " + std::string(80, 'a' + i % 26) + "\n";
        std::string chain(64, '0');
        std::uint64_t written = 0;
        for (std::int64_t draw = 1; written < kGigabyte; ++draw) {
            const std::string entry = "draw " + std::to_string(draw) + " note\n" + notes +
                                      "draws-begun " + std::to_string(draw) + "\n";
            chain = chainOf(chain, entry);
            const std::string whole = entry + "chain " + chain + "\n";
            log.write(whole.data(), static_cast<std::streamsize>(whole.size()));
            written += whole.size();
        }
    }
    double startCpu = 0;
    const double start = runLimited(
        [&] { EXPECT_TRUE(completeInterruptedDraws(systemFiles(), logPath).empty()); }, 20,
        &startCpu);
    const double pick = runLimited(
        [&] {
            PersonRecord current;
            PickRequest request = pickOf(folder, 2);
            request.logPath = logPath;
            const PickOutcome outcome = runPick(request, current, [](const std::string&) {});
            EXPECT_GT(outcome.draw, 1000);
            EXPECT_TRUE(outcome.logKeptText.empty()) << outcome.logKeptText;
        },
        20);
    std::printf("1 GB valid log: start %.2f s, pick %.2f s\n", start, pick);
    // Under a second of the processor's time (what the machine's other
    // work cannot stretch); the pick reads its last entry only.
    EXPECT_LT(startCpu, 1.0 * kSlower);
    EXPECT_LT(pick, 2.0 * kSlower);
}

// A history of two gigabytes (sparse): listing it whole, or searching it by
// date, takes bounded memory; the list holds what fits.
TEST(BigFilesTest, TwoGigabytesOfHistory) {
    TempFolder folder;
    const std::string history = folder.file("history.dat");
    folder.write("history.dat", "");
    std::filesystem::resize_file(std::filesystem::path(history), 2 * kGigabyte);
    const std::int64_t records = static_cast<std::int64_t>(2 * kGigabyte / kHistoryRecordSize);
    // Blank dates, and dates that take in every record (a sparse file's
    // records are dated with zero bytes).
    const std::pair<std::string_view, std::string_view> searches[] = {
        {"", ""}, {std::string_view("\0", 1), "12-31-2026"}};
    for (const auto& [from, to] : searches) {
        const double spent = runLimited(
            [&, from = from, to = to] {
                std::int64_t matched = 0;
                const auto lines = searchHistory(systemFiles(), history, from, to, &matched);
                ASSERT_TRUE(lines.has_value());
                EXPECT_EQ(matched, records);
                EXPECT_EQ(static_cast<std::int64_t>(lines->size()), 4 * kMostListedPicks);
            },
            30);
        std::printf("2 GB history, %s dates: %.2f s\n", from.empty() ? "blank" : "given", spent);
    }
    // Dates that select nothing read it all, and list nothing.
    runLimited(
        [&] {
            std::int64_t matched = -1;
            const auto lines = searchHistory(systemFiles(), history, "01", "02", &matched);
            ASSERT_TRUE(lines.has_value());
            EXPECT_EQ(matched, 0);
            EXPECT_TRUE(lines->empty());
        },
        30);
}

}  // namespace
}  // namespace raffolo
