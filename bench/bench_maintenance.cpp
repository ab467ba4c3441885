// Maintenance commands on a large database, each beside a standard tool doing
// comparable work in the same run: Alphabetize against `sort`, Delete and
// Clear Omits against `cp` + `sync`, a Locate search against `grep -c`. Each
// figure is the best of a few runs, the machine being shared.
// Usage: bench_maintenance [people] [runs]   (default 1,000,000 and 3)

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>

#include "benchcommon.h"
#include "commands/alphabetize.h"
#include "commands/clearomits.h"
#include "commands/deleterecords.h"
#include "commands/locate.h"

using namespace raffolo;
using namespace raffolo::bench;

namespace {

int gRuns = 3;

AppState stateFor(const std::string& path, std::int32_t currentRecord = 1) {
    AppState state;
    state.databasePath = path;
    splitDatabasePath(state);
    state.currentRecord = currentRecord;
    return state;
}

// The best of gRuns timings of `work`, each after `prepare` (not timed).
double best(const std::function<void()>& prepare, const std::function<void()>& work) {
    double fastest = std::numeric_limits<double>::max();
    for (int run = 0; run < gRuns; ++run) {
        prepare();
        fastest = std::min(fastest, timeIt(work));
    }
    return fastest;
}

std::string quoted(const std::string& path) {
    return "'" + path + "'";
}

}  // namespace

int main(int argc, char** argv) {
    const std::int64_t people = argc > 1 ? std::atoll(argv[1]) : 1000000;
    if (argc > 2) gRuns = std::max(1, std::atoi(argv[2]));
    const std::string folder = scratchFolder() + "/raffolo-bench-maintenance";
    std::filesystem::create_directories(folder);
    const std::string generated = folder + "/generated.dat";
    const std::string work = folder + "/people.dat";
    const std::string exchange = folder + "/people.txt";
    const std::string copy = folder + "/copy.dat";

    std::printf("%lld people in %s, best of %d runs\n", static_cast<long long>(people),
                folder.c_str(), gRuns);
    generatePeople(generated, people);
    writeExchangeFile(generated, exchange);
    // A fresh copy of the generated database, on disk before the timing.
    const auto freshCopy = [&] {
        timeShell("cp " + quoted(generated) + " " + quoted(work) + " && sync");
    };
    const auto settle = [&] { timeShell("rm -f " + quoted(copy) + " && sync"); };
    const auto copyAndSync = [&] {
        timeShell("cp " + quoted(generated) + " " + quoted(copy) + " && sync " + quoted(copy));
    };
    settle();

    // Alphabetize, with its flushed replacement of the file.
    const double sortOurs = best(freshCopy, [&] {
        AppState state = stateFor(work);
        alphabetize(state);
    });
    const double sortPeer = best(settle, [&] {
        timeShell("LC_ALL=C sort -s -t, -k1,1 " + quoted(exchange) + " > " +
                  quoted(folder + "/sorted.txt"));
    });
    printComparison("Alphabetize", sortOurs, "LC_ALL=C sort -s -t, -k1,1", sortPeer);

    const double copyPeer = best(settle, copyAndSync);

    // Delete of one record in the middle.
    const double deleteOurs = best(freshCopy, [&] {
        AppState state = stateFor(work, static_cast<std::int32_t>(people / 2));
        deleteRecord(state);
    });
    printComparison("Delete one record", deleteOurs, "cp + sync", copyPeer);

    // Clear Omits on a database with about one in twenty marked "Y".
    const double clearOurs = best(freshCopy, [&] {
        AppState state = stateFor(work);
        clearOmits(state);
    });
    printComparison("Clear Omits", clearOurs, "cp + sync", copyPeer);

    // Locate search for "Sm".
    std::size_t found = 0;
    const auto nothing = [] {};
    const double searchOurs = best(nothing, [&] {
        PersonRecord last;
        found = searchPeople(systemFiles(), work, "Sm", last).size();
    });
    // Into a file: grep stops at the first match when it writes to /dev/null.
    const std::string grep =
        "grep -c '^\"Sm' " + quoted(exchange) + " > " + quoted(folder + "/count.txt") + "; true";
    const double searchPeer = best(nothing, [&] { timeShell(grep); });
    printComparison("Locate search \"Sm\" (" + std::to_string(found) + " found)", searchOurs,
                    "grep -c", searchPeer);

    std::filesystem::remove_all(folder);
    return 0;
}
