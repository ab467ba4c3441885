// The random pick, sealed and logged, on a database of 1,000,000 people
// (520 MB): a pick of 10 (its roster already kept, and the first after a
// change, which keeps a new one), a prize draw of 20 winners and 10 reserves,
// and a pick of 100,000, the latter beside `shuf -n 100000` over the same
// people as an exchange file. Set RAFFOLO_BENCH_PEOPLE for another size.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "benchcommon.h"
#include "pick/randompick.h"
#include "files/file.h"

using namespace raffolo;
using namespace raffolo::bench;

namespace {

// One pick run with a fresh history, sealed in the draw log beside it as
// the program's picks are; returns the seconds it took.
double timePick(const std::string& database, const std::string& history, std::int64_t count,
                std::uint64_t seed, bool flush = true, const PrizeList& prizes = {}) {
    systemFiles().removeFile(history, true);
    const std::string log = std::filesystem::path(history).replace_filename("draws.log").string();
    PersonRecord current;
    std::int64_t listed = 0;
    PickRequest request;
    request.databasePath = database;
    request.historyPath = history;
    request.count = count;
    request.pickDate = "12-12-2026";
    request.seed = fixedDrawSeed(seed);
    request.flushToDisk = flush;
    request.logPath = log;
    request.prizes = prizes;
    // A prize draw stamps and lists its winners only.
    const std::int64_t stamped = prizes.empty() ? count : prizes.winners();
    PickOutcome outcome;
    const double seconds =
        timeIt([&] { outcome = runPick(request, current, [&](const std::string&) { ++listed; }); });
    if (outcome.picked != stamped || listed != stamped) {
        std::fprintf(stderr, "pick of %lld picked %lld\n", static_cast<long long>(count),
                     static_cast<long long>(outcome.picked));
        std::exit(1);
    }
    return seconds;
}

// The system calls the rule "every pick on file before the next draw" needs
// at the least: read a random record, write it back in place, append 106
// bytes to a history; `count` times, with nothing else around them.
double timeSystemCallFloor(const std::string& database, const std::string& history,
                           std::int64_t count) {
    const int db = ::open(database.c_str(), O_RDWR);
    const int log = ::open(history.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    const off_t records = ::lseek(db, 0, SEEK_END) / 520;
    std::mt19937_64 random(3);
    char record[520];
    bool ok = db >= 0 && log >= 0;
    const double seconds = timeIt([&] {
        for (std::int64_t i = 0; i < count && ok; ++i) {
            const off_t at = static_cast<off_t>(random() % records) * 520;
            ok = ::pread(db, record, 520, at) == 520 && ::pwrite(db, record, 520, at) == 520 &&
                 ::pwrite(log, record, 106, static_cast<off_t>(i) * 106) == 106;
        }
    });
    ::close(db);
    ::close(log);
    if (!ok) std::exit(1);
    return seconds;
}

}  // namespace

int main() {
    const std::string folder = scratchFolder() + "/raffolo-bench-pick";
    std::filesystem::create_directories(folder);
    const std::string database = folder + "/people.dat";
    const std::string history = folder + "/history.dat";
    const std::string exchange = folder + "/people.txt";
    const std::int64_t people = peopleCount();

    std::printf("Generating %lld people...\n", static_cast<long long>(people));
    generatePeople(database, people);
    writeExchangeFile(database, exchange);
    // Both files on the disk and in the cache before anything is timed.
    timeShell("sync; cat '" + database + "' '" + exchange + "' > /dev/null");

    std::vector<double> small;
    std::vector<double> smallNoFlush;
    // The runs with the flush first: those without leave work for a flush.
    for (std::uint64_t seed = 1; seed <= 9; ++seed)
        small.push_back(timePick(database, history, 10, seed));
    for (std::uint64_t seed = 1; seed <= 9; ++seed)
        smallNoFlush.push_back(timePick(database, history, 10, seed + 100, false));
    timeShell("sync");
    std::printf("%-40s raffolo %9.4f s (median of 9, with the final flush to disk)\n", "pick 10",
                median(small));
    std::printf("%-40s raffolo %9.4f s (median of 9, without the flush)\n", "pick 10",
                median(smallNoFlush));
    std::printf("    %s\n", median(small) < 0.5 ? "within half a second" : "OVER half a second");

    // A prize draw at the event: 20 winners over four prizes, 10 reserves.
    const PrizeList prizes{{{"First prize", 1}, {"Second prize", 2}, {"Third prize", 7},
                            {"Fourth prize", 10}},
                           10};
    std::vector<double> prizeDraw;
    for (std::uint64_t seed = 31; seed <= 39; ++seed)
        prizeDraw.push_back(timePick(database, history, prizes.people(), seed, true, prizes));
    std::printf("%-40s raffolo %9.4f s (median of 9, with the final flush to disk)\n",
                "prize draw, 20 winners and 10 reserves", median(prizeDraw));
    std::printf("    %s\n",
                median(prizeDraw) < 0.5 ? "within half a second" : "OVER half a second");

    // The first pick after a change: no roster of its records is kept yet.
    std::vector<double> firstAfterChange;
    std::uintmax_t rosterBytes = 0;
    for (std::uint64_t seed = 21; seed <= 23; ++seed) {
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().filename().string().rfind("roster-", 0) == 0) {
                rosterBytes = entry.file_size();
                std::filesystem::remove(entry.path());
            }
        timeShell("sync");
        firstAfterChange.push_back(timePick(database, history, 10, seed));
    }
    std::printf("%-40s raffolo %9.4f s (median of 3, the roster written and flushed)\n",
                "pick 10, first after a change", median(firstAfterChange));
    std::printf("    %s; the roster of %lld people: %.1f MB\n",
                median(firstAfterChange) < 1.5 ? "within 1.5 s" : "OVER 1.5 s",
                static_cast<long long>(people), static_cast<double>(rosterBytes) / 1e6);

    const std::int64_t many = std::min<std::int64_t>(100000, people / 10);
    const std::string name = std::to_string(many);
    const std::string shuf = "shuf -n " + name + " '" + exchange + "' > /dev/null";
    std::vector<double> ours;
    std::vector<double> oursNoFlush;
    std::vector<double> floor;
    std::vector<double> theirs;
    for (std::uint64_t seed = 11; seed <= 13; ++seed) {
        theirs.push_back(timeShell(shuf));
        ours.push_back(timePick(database, history, many, seed));
        oursNoFlush.push_back(timePick(database, history, many, seed + 100, false));
        timeShell("sync");
        floor.push_back(timeSystemCallFloor(database, history, many));
        timeShell("sync");
    }
    printComparison("pick " + name + " (median of 3)", median(ours), "shuf -n " + name,
                    median(theirs));
    printComparison("pick " + name + ", no final flush", median(oursNoFlush), "shuf -n " + name,
                    median(theirs));
    printComparison("pick " + name + ", no final flush", median(oursNoFlush),
                    "bare pread+pwrite+append", median(floor));
    std::printf("    %s\n",
                median(ours) <= 3 * median(theirs) ? "within 3x of shuf" : "OVER 3x of shuf");

    std::filesystem::remove_all(folder);
    return 0;
}
