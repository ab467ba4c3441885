// Import and export of exchange files beside sqlite3 doing the same work:
//   import: sqlite3 `.mode csv` + `.import` of the same file into a table;
//   export: sqlite3 writing the same people, already in a table, in the exact
//           exchange format (a query that concatenates the quoted values).
// Each of our commands runs in a child process, so its peak memory
// (maxrss) can be compared between a small and a large file.
// Usage: bench_exchange [people, default 1000000]

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "benchcommon.h"
#include "exchange/exportpeople.h"
#include "exchange/importpeople.h"

using namespace raffolo;
using namespace raffolo::bench;

namespace {

// Every entry is set to true, so both import and export work with all the columns.
ExchangeTicks allTicks() {
    ExchangeTicks ticks{};
    ticks.fill(true);
    return ticks;
}

// Holds the wall time of a whole fork and wait, and the child's peak resident set as rusage
// reports it.
struct ChildRun {
    double seconds;
    long maxRssKb;
};

// Runs `work` in a child process; its wall time and peak resident memory.
ChildRun inChild(const std::function<bool()>& work) {
    ChildRun run{};
    // The timing covers the fork and the wait as well as the work itself.
    run.seconds = timeIt([&] {
        const pid_t pid = ::fork();
        // The child leaves through _exit, so the stdio buffers and exit handlers it copied from
        // the parent are not run a second time; its status is 0 only when work returns true.
        if (pid == 0) _exit(work() ? 0 : 1);
        int status = 0;
        rusage usage{};
        ::wait4(pid, &status, 0, &usage);
        // A signal or a non-zero status stops the whole benchmark.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "the measured command failed\n");
            std::exit(1);
        }
        run.maxRssKb = usage.ru_maxrss;
    });
    return run;
}

// Wraps a path in single quotes so that spaces in it survive the shell.
std::string quoted(const std::string& path) {
    return "'" + path + "'";
}

// Columns are in the same order as the exchange file's columns.
const char* const kCreateTable =
    "CREATE TABLE people(last, first, mi, address1, address2, city, state, zip, email, phone, "
    "code);";

// cmp -s exits with 0 only for identical files; a difference or a missing file gives false.
bool sameBytes(const std::string& a, const std::string& b) {
    return std::system(("cmp -s " + quoted(a) + " " + quoted(b)).c_str()) == 0;
}

struct Files {
    std::string database, exchange, imported, exported, peerDb, peerFastDb, peerExport;
};

// Files for each people count share a prefix, so the small and large runs never touch each other's
// files; for folder /tmp and 1000 people the database is
// /tmp/raffolo-bench-exchange-1000-people.dat.
Files filesFor(const std::string& folder, std::int64_t people) {
    const std::string p = folder + "/raffolo-bench-exchange-" + std::to_string(people) + "-";
    return {p + "people.dat", p + "exchange.txt", p + "imported.dat",   p + "exported.txt",
            p + "peer.db",    p + "peer-fast.db", p + "peer-export.txt"};
}

// Runs before and after each measure, clearing leftovers from an earlier run.
void removeAll(const Files& f) {
    for (const std::string& path :
         {f.database, f.exchange, f.imported, f.exported, f.peerDb, f.peerFastDb, f.peerExport})
        std::filesystem::remove(path);
}

struct Figures {
    ChildRun import, exportRun;
};

Figures measure(const std::string& folder, std::int64_t people, bool compare) {
    const Files f = filesFor(folder, people);
    removeAll(f);
    // The exchange file is derived from the database, so it is both the import input and the
    // expected export output.
    generatePeople(f.database, people);
    writeExchangeFile(f.database, f.exchange);
    const auto bytes = std::filesystem::file_size(f.exchange);
    std::printf("\n%lld people, exchange file %.1f MB\n", static_cast<long long>(people),
                static_cast<double>(bytes) / 1e6);

    Figures figures;
    figures.import = inChild([&] {
        const ImportOutcome outcome =
            importPeople({f.exchange, f.imported, allTicks(), "1/2/2026"});
        // The import counts only if it succeeds and appends exactly one record per generated
        // person.
        return outcome.succeeded() && outcome.appended == people;
    });
    // The child reports success regardless; a bad export shows up in the byte comparison that
    // follows.
    figures.exportRun = inChild([&] {
        exportPeople({f.database, f.exported, allTicks()});
        return true;
    });
    // Our export of the database must reproduce the generator's exchange file byte for byte.
    if (!sameBytes(f.exchange, f.exported)) {
        std::fprintf(stderr, "our export differs from the generator's exchange file\n");
        std::exit(1);
    }
    if (compare) {
        // printf '%s\n' puts each argument on its own line, feeding sqlite3 a script: create the
        // table, switch to CSV, import.
        const double peerImport =
            timeShell("printf '%s\\n' '" + std::string(kCreateTable) + "' '.mode csv' '.import " +
                      f.exchange + " people' | sqlite3 " + quoted(f.peerDb));
        const double peerFastImport =
            timeShell("printf '%s\\n' 'PRAGMA journal_mode=OFF;' 'PRAGMA synchronous=OFF;' '" +
                      std::string(kCreateTable) + "' '.mode csv' '.import " + f.exchange +
                      " people' | sqlite3 " + quoted(f.peerFastDb) + " > /dev/null");
        printComparison("import (all eleven fields)", figures.import.seconds, "sqlite3 .import",
                        peerImport);
        printComparison("import (all eleven fields)", figures.import.seconds,
                        "sqlite3 .import, no sync", peerFastImport);
        // Builds each row as one string of quoted values joined by ",", for example
        // "Smith","Mary",... up to the code.
        const std::string query =
            "SELECT '\"'||last||'\",\"'||first||'\",\"'||mi||'\",\"'||address1||'\",\"'||"
            "address2||'\",\"'||city||'\",\"'||state||'\",\"'||zip||'\",\"'||email||'\",\"'||"
            "phone||'\",\"'||code||'\"' FROM people;";
        const std::string script = f.peerDb + ".sql";
        {
            std::ofstream out(script, std::ios::binary);
            // A single column is selected, so only the row separator matters; \r\n makes rows end
            // like our lines, and .output sends them to the file.
            out << ".mode list\n.separator \",\" \"\\r\\n\"\n.output " << f.peerExport << "\n"
                << query << "\n";
        }
        // Reads the table filled by the first import above, so that import must come first.
        const double peerExport = timeShell("sqlite3 " + quoted(f.peerDb) + " < " + quoted(script));
        std::filesystem::remove(script);
        if (!sameBytes(f.exported, f.peerExport)) {
            std::fprintf(stderr, "sqlite3's export differs from ours\n");
            std::exit(1);
        }
        printComparison("export (all eleven fields)", figures.exportRun.seconds,
                        "sqlite3 query to file", peerExport);
    } else {
        // The small run skips sqlite3 and only prints our times.
        std::printf("import %.4f s, export %.4f s\n", figures.import.seconds,
                    figures.exportRun.seconds);
    }
    removeAll(f);
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    // The large run defaults to 1,000,000 people; the small run uses a tenth, at least one, so
    // 1,000,000 gives 100,000.
    const std::int64_t people = argc > 1 ? std::atoll(argv[1]) : 1000000;
    const std::string folder = scratchFolder();
    const std::int64_t small = std::max<std::int64_t>(people / 10, 1);
    const Figures few = measure(folder, small, false);
    // Only the large run is compared with sqlite3.
    const Figures many = measure(folder, people, true);
    // Comparing maxrss between the two sizes shows how peak memory grows with the file.
    std::printf("\npeak memory (maxrss of the command's process)\n");
    std::printf("  import: %lld people %ld kB, %lld people %ld kB\n", static_cast<long long>(small),
                few.import.maxRssKb, static_cast<long long>(people), many.import.maxRssKb);
    std::printf("  export: %lld people %ld kB, %lld people %ld kB\n", static_cast<long long>(small),
                few.exportRun.maxRssKb, static_cast<long long>(people), many.exportRun.maxRssKb);
    return 0;
}
