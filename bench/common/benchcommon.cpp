/*
 * Builds the test data every benchmark works on, and the small helpers they share for timing,
 * shell commands, settings and the printed comparison lines. generatePeople writes a database of
 * fixed-size person records drawn from a seeded generator. writeExchangeFile then reads that
 * database back and writes one quoted, comma-separated, CRLF-ended line per record, so it must run
 * after generatePeople on the same path. timeShell wraps timeIt around std::system and throws on a
 * non-zero exit status. scratchFolder and peopleCount read their environment variables on every
 * call.
 */
#include "benchcommon.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <vector>

#include "files/file.h"
#include "text/fixedtext.h"
#include "records/personrecord.h"
#include "records/recordfile.h"

namespace raffolo::bench {

namespace {
// The generated last names are drawn from these entries, including a lowercase one, one with a
// space, one with an apostrophe and near spellings such as Smith and Smythe.
const char* const kLastNames[] = {
    "Smith",    "Johnson",   "Williams", "Brown",     "Jones",    "Garcia",   "Miller",
    "Davis",    "Rodriguez", "Martinez", "Hernandez", "Lopez",    "Gonzalez", "Wilson",
    "Anderson", "Thomas",    "Taylor",   "Moore",     "Jackson",  "Martin",   "Lee",
    "Perez",    "Thompson",  "White",    "Harris",    "Sanchez",  "Clark",    "Ramirez",
    "Lewis",    "Robinson",  "Smythe",   "adams",     "van Dyke", "O'Brien"};
const char* const kFirstNames[] = {"James",   "Mary",  "John",    "Patricia",  "Robert", "Jennifer",
                                   "Michael", "Linda", "William", "Elizabeth", "David",  "Susan",
                                   "Ann",     "Rick",  "Jane",    "Joan"};
const char* const kCities[] = {"Springfield", "Dover",   "Riverside", "Franklin", "Greenville",
                               "Bristol",     "Clinton", "Fairview",  "Salem",    "Madison"};
const char* const kStates[] = {"IL", "DE", "CA", "TN", "SC", "CT", "MA", "OR", "WI", "NY"};

// N is deduced from the array, so entries can be added to a table without updating any count.
template <typename T, std::size_t N>
const char* pickFrom(T (&names)[N], std::mt19937_64& random) {
    return names[random() % N];
}
}  // namespace

// A given seed always yields the same file, because every value comes from the one mt19937_64 in a
// fixed order of calls.
void generatePeople(const std::string& path, std::int64_t count, std::uint64_t seed) {
    std::mt19937_64 random(seed);
    File file = systemFiles().open(path, File::Mode::Replace);
    // Records are written 2048 at a time; for 5000 people that is writes of 2048, 2048 and 904
    // records.
    constexpr std::int64_t kBatch = 2048;
    std::vector<char> buffer;
    buffer.reserve(kBatch * kPersonRecordSize);
    std::uint64_t offset = 0;
    for (std::int64_t i = 1; i <= count; ++i) {
        PersonRecord p;
        std::string last = pickFrom(kLastNames, random);
        // About one in four last names gets a number from 0 to 999 appended, for example
        // "Lopez417".
        if (random() % 4 == 0) last += std::to_string(random() % 1000);
        // The order of the random() calls below decides every value; reordering these lines
        // changes all people for the same seed.
        p.setField(PersonField::Code, "C" + std::to_string(i));
        p.setField(PersonField::LastName, last);
        p.setField(PersonField::FirstName, pickFrom(kFirstNames, random));
        p.setField(PersonField::MI, std::string(1, char('A' + random() % 26)));
        p.setField(PersonField::Address1, std::to_string(random() % 9999) + " Main Street");
        p.setField(PersonField::City, pickFrom(kCities, random));
        p.setField(PersonField::State, pickFrom(kStates, random));
        // Gives zips from 10000 to 99998.
        p.setField(PersonField::Zip, std::to_string(10000 + random() % 89999));
        p.setField(PersonField::Email, "person" + std::to_string(i) + "@example.org");
        p.setField(PersonField::Phone, "555-" + std::to_string(1000 + random() % 8999));
        p.setField(PersonField::DateEntered, "01-02-2026");
        // About one person in twenty is marked "Y".
        p.setField(PersonField::Omit, random() % 20 == 0 ? "Y" : "N");
        buffer.insert(buffer.end(), p.data(), p.data() + kPersonRecordSize);
        // The last person flushes a partly filled batch, so no records are left in the buffer.
        if (static_cast<std::int64_t>(buffer.size()) ==
                kBatch * static_cast<std::int64_t>(kPersonRecordSize) ||
            i == count) {
            file.writeAt(offset, buffer.data(), buffer.size());
            // Each batch lands directly after the previous one, since offset advances by exactly
            // the bytes written.
            offset += buffer.size();
            buffer.clear();
        }
    }
    file.close();
}

void writeExchangeFile(const std::string& databasePath, const std::string& exchangePath) {
    // Sets the column order of the exchange file; DateEntered and Omit are not written.
    static constexpr PersonField kColumns[] = {
        PersonField::LastName, PersonField::FirstName, PersonField::MI,    PersonField::Address1,
        PersonField::Address2, PersonField::City,      PersonField::State, PersonField::Zip,
        PersonField::Email,    PersonField::Phone,     PersonField::Code};
    RecordFile db = openPeople(systemFiles(), databasePath, File::Mode::Read);
    std::FILE* out = std::fopen(exchangePath.c_str(), "wb");
    if (!out) throw std::runtime_error("cannot write " + exchangePath);
    std::string line;
    // Record numbers start at 1 and run through every whole record.
    for (std::int64_t n = 1; n <= db.wholeRecords(); ++n) {
        const PersonRecord p = readPerson(db, n);
        line.clear();
        for (const PersonField f : kColumns) {
            if (!line.empty()) line += ',';
            line += '"';
            line += trimmed(p.field(f));
            line += '"';
        }
        // Each line ends in CR LF, for example "Smith","Mary",...,"C1" followed by \r\n.
        line += "\r\n";
        std::fwrite(line.data(), 1, line.size(), out);
    }
    std::fclose(out);
}

// The measured time includes starting the shell; any non-zero status throws, so commands whose
// failure is expected must end in something like "; true".
double timeShell(const std::string& command) {
    double seconds = 0;
    int status = 0;
    seconds = timeIt([&] { status = std::system(command.c_str()); });
    if (status != 0) throw std::runtime_error("command failed: " + command);
    return seconds;
}

std::string scratchFolder() {
    // RAFFOLO_BENCH_DIR, when set, takes the place of the system temporary folder.
    if (const char* dir = std::getenv("RAFFOLO_BENCH_DIR")) return dir;
    return std::filesystem::temp_directory_path().string();
}

std::int64_t peopleCount() {
    // Defaults to 1,000,000 when RAFFOLO_BENCH_PEOPLE is unset.
    const char* text = std::getenv("RAFFOLO_BENCH_PEOPLE");
    return text ? std::atoll(text) : 1000000;
}

// Sorts a copy and takes the element at size/2: for three values the middle one, for four values
// the third smallest.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The ratio is ours over theirs, so 2.00 means twice the time; a zero peer time prints 0.
void printComparison(const std::string& what, double ours, const std::string& peer, double theirs) {
    std::printf("%-40s raffolo %9.4f s   %-28s %9.4f s   ratio %.2f\n", what.c_str(), ours,
                peer.c_str(), theirs, theirs > 0 ? ours / theirs : 0.0);
    // Each line is flushed at once, so figures appear as they finish even when stdout is a pipe.
    std::fflush(stdout);
}

}  // namespace raffolo::bench
