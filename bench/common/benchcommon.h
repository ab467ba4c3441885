#pragma once
// Shared by the benchmarks: generators of test databases and exchange files,
// and timing of the standard tools each figure is compared with.

#include <cstdint>
#include <string>
#include <vector>

namespace raffolo::bench {

// Writes a people database of `count` records with varied names, cities and
// codes (about one in twenty marked Omit "Y"), deterministic for a seed.
void generatePeople(const std::string& path, std::int64_t count, std::uint64_t seed = 1);

// Writes the people of `databasePath` as an exchange file with all eleven
// fields (Last Name ... Phone, Code), one quoted line per person, CR LF.
void writeExchangeFile(const std::string& databasePath, const std::string& exchangePath);

// Runs a shell command and returns the wall-clock seconds it took; throws
// std::runtime_error when it fails.
double timeShell(const std::string& command);

// Seconds elapsed while running `work`.
template <typename Work>
double timeIt(Work&& work);

// A scratch folder for large benchmark files ($RAFFOLO_BENCH_DIR or the
// system's temporary folder).
std::string scratchFolder();

// People to generate: $RAFFOLO_BENCH_PEOPLE, else 1,000,000.
std::int64_t peopleCount();

// The middle value of a few timings.
double median(std::vector<double> values);

// Prints one comparison line: "<what>: raffolo X s, <peer> Y s, ratio Z".
void printComparison(const std::string& what, double ours, const std::string& peer, double theirs);

}  // namespace raffolo::bench

#include <chrono>

template <typename Work>
double raffolo::bench::timeIt(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
