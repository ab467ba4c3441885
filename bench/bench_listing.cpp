// Print Listing on a database of 1,000,000 people (520 MB), beside writing
// the same bytes with a plain sequential writer: `cat` of the finished
// report into another file, and one stdio fwrite of them in this process.
// Set RAFFOLO_BENCH_PEOPLE for another size.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "benchcommon.h"
#include "reports/listingreport.h"

using namespace raffolo;
using namespace raffolo::bench;

int main() {
    const std::string folder = scratchFolder() + "/raffolo-bench-listing";
    std::filesystem::create_directories(folder);
    const std::string database = folder + "/people.dat";
    const std::string listing = folder + "/listing.txt";
    const std::string copy = folder + "/copy.txt";
    const std::int64_t people = peopleCount();

    std::printf("Generating %lld people...\n", static_cast<long long>(people));
    generatePeople(database, people);
    // The sync puts the generated file on disk, and the cat reads it into the page cache so the
    // first timed run does not pay for disk reads.
    timeShell("sync; cat '" + database + "' > /dev/null");

    std::vector<double> ours;
    std::vector<double> cat;
    std::vector<double> fwrite;
    // Three rounds of all three writers; the medians are printed.
    for (int run = 0; run < 3; ++run) {
        PersonRecord current;
        ours.push_back(
            timeIt([&] { writeListingReport(systemFiles(), listing, database, current); }));
        cat.push_back(timeShell("cat '" + listing + "' > '" + copy + "'"));

        // The whole listing is read into memory before timing, so the fwrite figure covers only
        // opening, writing and closing.
        std::ifstream in(listing, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        fwrite.push_back(timeIt([&] {
            std::FILE* out = std::fopen(copy.c_str(), "wb");
            std::fwrite(bytes.data(), 1, bytes.size(), out);
            std::fclose(out);
        }));
    }
    std::printf("listing: %llu bytes\n",
                static_cast<unsigned long long>(std::filesystem::file_size(listing)));
    printComparison("Print Listing (median of 3)", median(ours), "cat of the same bytes",
                    median(cat));
    printComparison("Print Listing (median of 3)", median(ours), "fwrite of the same bytes",
                    median(fwrite));
    // The pass mark is our median time at most twice cat's median.
    std::printf("    %s\n",
                median(ours) <= 2 * median(cat) ? "within 2x of cat" : "OVER 2x of cat");

    // Deletes the database, listing and copy along with the folder.
    std::filesystem::remove_all(folder);
    return 0;
}
