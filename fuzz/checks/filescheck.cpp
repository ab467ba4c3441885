// The property check the people/history fuzzer runs on every input, shared
// with the test that replays its corpus. An input is a people file and a
// history file of any bytes, with the commands to run and their arguments in
// a few bytes before them:
//
//   byte 0     the commands, one bit each (FilesInput::k...)
//   byte 1     the pick: count 1 + (b & 7); rejected draws before the
//              survey 1 + (b >> 3)
//   byte 2     the pick's seed
//   byte 3     the current record for Delete, Alphabetize and Clear Omits,
//              taken modulo (whole records + 2): none, each record, one past
//              the end
//   byte 4     length of the Locate text (low 3 bits)
//   byte 5     lengths of the history window's From (low 4 bits) and To
//   bytes 6-7  length of the people file, little-endian
//   then       the Locate text, From, To, the people file, and the rest is
//              the history file (each cut to what is there).
//
// Each command runs on the files as given. A FileError is a refusal, never a
// finding, but leaves the files as they were. The reading commands show
// every whole record and only those, and change no byte. The rewrites keep
// every whole record they were not asked to change: Delete keeps all others
// in order, Alphabetize moves whole records into order by last name (equal
// names keeping their order), Clear Omits changes only the Omit byte, and the
// pick changes only the people it picked (their last-picked date and count)
// and only appends to the history, one record per person picked. A partial
// record at the end of the people file is never read as a person and stays
// as it is; in the history, the first pick written takes its place.

#include "fuzzchecks.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "filebytes.h"
#include "pick/randompick.h"
#include "pick/resultline.h"
#include "removedafter.h"
#include "reports/listingreport.h"
#include "reports/listreport.h"
#include "commands/alphabetize.h"
#include "commands/appstate.h"
#include "commands/clearomits.h"
#include "commands/deleterecords.h"
#include "files/file.h"
#include "files/fileerror.h"
#include "files/filesystem.h"
#include "text/fixedtext.h"
#include "text/systemtext.h"
#include "records/historyrecord.h"
#include "commands/historysearch.h"
#include "commands/locate.h"
#include "records/recordfile.h"
#include "files/tempname.h"

namespace raffolo::fuzzcheck {

namespace {

constexpr const char* kPickDate = "12-13-2026";
// Larger inputs are skipped: a few dozen records find what a thousand would.
constexpr std::size_t kLargestFilesInput = 1 << 15;

struct FilesInput {
    enum Command : std::uint8_t {
        kBrowse = 1,
        kLocate = 2,
        kListing = 4,
        kHistory = 8,
        kPick = 16,
        kDelete = 32,
        kAlphabetize = 64,
        kClearOmits = 128,
    };
    std::uint8_t commands = 0;
    std::int64_t pickCount = 1;
    std::int64_t surveyAfterMisses = 1;
    std::uint64_t seed = 0;
    std::uint8_t current = 0;
    std::string locateText;
    std::string from;
    std::string to;
    std::string people;
    std::string history;

    static constexpr std::size_t kHeaderSize = 8;

    // Splits `data`; no value when it is too short to hold the header.
    static std::optional<FilesInput> parse(const std::uint8_t* data, std::size_t size) {
        if (size < kHeaderSize) return std::nullopt;
        FilesInput in;
        in.commands = data[0];
        in.pickCount = 1 + (data[1] & 7);
        in.surveyAfterMisses = 1 + (data[1] >> 3);
        in.seed = data[2];
        in.current = data[3];
        std::string_view rest(reinterpret_cast<const char*>(data) + kHeaderSize,
                              size - kHeaderSize);
        const auto take = [&rest](std::size_t n) {
            const std::string_view part = rest.substr(0, n);
            rest.remove_prefix(part.size());
            return std::string(part);
        };
        in.locateText = take(data[4] & 7);
        in.from = take(data[5] & 15);
        in.to = take(data[5] >> 4);
        in.people = take(data[6] | std::size_t{data[7]} << 8);
        in.history = std::string(rest);
        return in;
    }
};

// The files of one run: the people file, the history and the listing, in
// `folder` of `fs`.
class FilesUnderTest {
public:
    FilesUnderTest(FileSystem& fs, const std::filesystem::path& folder)
        : fs(fs),
          people((folder / "club.dat").string()),
          history((folder / "history.dat").string()),
          listing((folder / "listing.txt").string()),
          deleteTemp(tempPathBeside(people, kDeleteTempName)),
          sortTemp(tempPathBeside(people, kSortTempName)) {}

    void put(const std::string& path, std::string_view bytes) const { writeBytes(fs, path, bytes); }
    std::string get(const std::string& path) const { return readBytes(fs, path); }
    bool exists(const std::string& path) const { return fs.fileExists(path); }

    // An AppState on the people file with `current` as its current record.
    AppState state(std::int32_t current) const {
        AppState s;
        s.files = &fs;
        s.databasePath = people;
        splitDatabasePath(s);
        s.currentRecord = current;
        return s;
    }

    FileSystem& fs;
    const std::string people;
    const std::string history;
    const std::string listing;
    const std::string deleteTemp;
    const std::string sortTemp;
};

// A file of fixed-length records as bytes: the whole records and the tail.
class Records {
public:
    Records(std::string_view bytes, std::size_t size) : bytes_(bytes), size_(size) {}
    std::int64_t whole() const { return static_cast<std::int64_t>(bytes_.size() / size_); }
    // Record n, from 1.
    std::string_view at(std::int64_t n) const {
        return bytes_.substr(static_cast<std::size_t>(n - 1) * size_, size_);
    }
    std::string_view tail() const {
        return bytes_.substr(static_cast<std::size_t>(whole()) * size_);
    }

private:
    std::string_view bytes_;
    std::size_t size_;
};

PersonRecord personOf(std::string_view bytes) {
    PersonRecord person;
    std::copy(bytes.begin(), bytes.end(), person.data());
    return person;
}

std::string_view bytesOf(const PersonRecord& person) {
    return {person.data(), kPersonRecordSize};
}

// Browsing and choosing a record to edit: every whole record reads back as
// its bytes, the count rounds, and nothing past the whole records is read.
void checkBrowse(const FilesUnderTest& files, const Records& people,
                        std::uint64_t peopleSize) {
    const std::int64_t whole = people.whole();
    AppState state = files.state(0);
    totalRecords(state);
    require(state.recordCount == roundedRecordCount(peopleSize, kPersonRecordSize),
            "the record count does not round the length");
    require(firstRecordOf(files.fs, files.people) == (whole > 0 ? 1 : 0), "wrong first record");

    RecordFile file = openPeople(files.fs, files.people, File::Mode::Read);
    require(file.wholeRecords() == whole, "wrong number of whole records");
    for (std::int64_t n = 0; n <= whole + 1; ++n) {
        const bool inside = n >= 1 && n <= whole;
        bool refused = false;
        PersonRecord read;
        try {
            read = readPerson(file, n);
        } catch (const FileError&) {
            refused = true;
        }
        require(refused == !inside, "reading is wrong for record", n);
        if (inside) require(bytesOf(read) == people.at(n), "record misread:", n);

        // recordExists and the choice for editing open the file each time:
        // the records at the edges stand for the rest.
        if (n > 1 && n < whole) continue;
        require(recordExists(files.fs, files.people, n) == inside,
                "recordExists is wrong for record", n);
        AppState editing = files.state(0);
        refused = false;
        try {
            chooseForEditing(editing, static_cast<std::int32_t>(n));
        } catch (const FileError&) {
            refused = true;
        }
        require(refused == !inside, "choosing for editing is wrong for record", n);
        if (inside)
            require(editing.currentRecord == n && editing.editMode &&
                        bytesOf(editing.currentPerson) == people.at(n),
                    "record chosen for editing wrongly:", n);
        else
            require(editing.currentRecord == 0 && !editing.editMode,
                    "a refused choice changed the state, record", n);
    }
    file.close();
}

// Locate: the items are exactly the whole records whose match text begins
// with the trimmed text, in order, and each names its record.
void checkLocate(const FilesUnderTest& files, const Records& people, std::string_view text) {
    PersonRecord last;
    const std::vector<std::string> items = searchPeople(files.fs, files.people, text, last);
    const std::string_view search = trimmed(text);
    std::size_t next = 0;
    for (std::int64_t n = 1; n <= people.whole(); ++n) {
        const PersonRecord person = personOf(people.at(n));
        // What Locate matches: "LastName,FirstName", each trimmed.
        const std::string match = std::string(trimmed(person.field(PersonField::LastName))) + ',' +
                                  std::string(trimmed(person.field(PersonField::FirstName)));
        if (!match.starts_with(search)) continue;
        require(next < items.size(), "Locate misses record", n);
        require(items[next] == locateItem(person, n), "wrong Locate item for record", n);
        require(recordNumberOfItem(items[next]) == n, "a Locate item does not name its record", n);
        ++next;
    }
    require(next == items.size(), "Locate lists records that do not match");
    if (people.whole() > 0)
        require(bytesOf(last) == people.at(people.whole()), "Locate's last record is wrong");
}

// The listing report: one line per whole record, in order, in the system's
// encoding.
void checkListing(const FilesUnderTest& files, const Records& people) {
    PersonRecord current;
    const std::int64_t listed = writeListingReport(files.fs, files.listing, files.people, current);
    require(listed == people.whole(), "the listing counts the wrong number of records");
    std::string expected;
    expected.reserve(static_cast<std::size_t>(people.whole() + 5) * 128);
    expected.append(kListingTitle).append("\r\n").append(kReportRuleWidth, '=').append("\r\n\r\n");
    for (std::int64_t n = 1; n <= people.whole(); ++n)
        expected.append(systemTextFromFileText(listingLine(personOf(people.at(n))))).append("\r\n");
    expected.append("\r\n");
    require(files.get(files.listing) == expected, "the listing report is wrong");
    if (people.whole() > 0)
        require(bytesOf(current) == people.at(people.whole()),
                "the listing's last record is wrong");
}

// The history window's filter: four lines for each whole record whose pick
// date lies between the texts (every one when either is blank).
void checkHistorySearch(const FilesUnderTest& files, const Records& history,
                               std::string_view from, std::string_view to) {
    const std::optional<std::vector<std::string>> lines =
        searchHistory(files.fs, files.history, from, to);
    if (history.whole() == 0) {
        require(!lines, "an empty history lists something");
        return;
    }
    require(lines.has_value(), "a history with whole records lists nothing");
    const bool everyone = trimmed(from).empty() || trimmed(to).empty();
    std::size_t at = 0;
    for (std::int64_t n = 1; n <= history.whole(); ++n) {
        const std::string_view date =
            history.at(n).substr(kPickDateField.offset, kPickDateField.width);
        if (!everyone && (date < from || date > to)) continue;
        require(at + 4 <= lines->size(), "the history search misses record", n);
        require((*lines)[at] == date, "wrong pick date listed for history record", n);
        at += 4;
    }
    require(at == lines->size(), "the history search lists picks outside the dates");
}

// `before` as a pick writes it back.
PersonRecord stamped(const PersonRecord& before) {
    PersonRecord after = before;
    after.setField(PersonField::LastPicked, kPickDate);
    if (after.timesPicked() < std::numeric_limits<std::int32_t>::max())
        after.setTimesPicked(after.timesPicked() + 1);
    return after;
}

bool isOmitted(const PersonRecord& person) {
    return person.field(PersonField::Omit) == "Y";
}

void checkPick(const FilesUnderTest& files, const FilesInput& in, const Records& people,
                      const Records& history) {
    PickRequest request{files.people, files.history, in.pickCount, kPickDate, fixedDrawSeed(in.seed)};
    request.surveyAfterMisses = in.surveyAfterMisses;
    request.flushToDisk = false;
    request.files = &files.fs;
    std::vector<std::string> lines;
    PersonRecord current;
    PickOutcome outcome;
    const std::string historyWhole =
        in.history.substr(0, static_cast<std::size_t>(history.whole()) * kHistoryRecordSize);
    try {
        outcome =
            runPick(request, current, [&](const std::string& line) { lines.push_back(line); });
    } catch (const FileError&) {
        // With so few picks there is one batch, taken back whole; taking it
        // back may cut a partial record at the history's end.
        const std::string historyAfter = files.get(files.history);
        require(files.get(files.people) == in.people &&
                    (historyAfter == in.history || historyAfter == historyWhole),
                "a failed pick left picks on file");
        return;
    }
    const std::string peopleAfter = files.get(files.people);
    const std::string historyAfter = files.get(files.history);
    const Records after(peopleAfter, kPersonRecordSize);
    require(outcome.total == people.whole(), "the pick counts the wrong number of records");
    if (in.pickCount > people.whole()) {
        require(outcome.kind == PickOutcome::Kind::TooMany && outcome.picked == 0 && lines.empty(),
                "a pick of more than the file holds was not refused");
    } else {
        require(outcome.picked <= in.pickCount, "the pick took more than asked");
        require((outcome.kind == PickOutcome::Kind::Picked) == (outcome.picked == in.pickCount) &&
                    (outcome.kind == PickOutcome::Kind::Picked ||
                     outcome.kind == PickOutcome::Kind::RanOut),
                "the pick's outcome does not match its count");
    }
    require(lines.size() == static_cast<std::size_t>(outcome.picked),
            "the pick listed a different number of people than it picked");
    const std::set<std::string> listed(lines.begin(), lines.end());
    require(listed.size() == lines.size(), "the pick listed one person twice");
    // Each whole person's line as the pick would list them.
    std::vector<std::string> lineOf;
    lineOf.reserve(static_cast<std::size_t>(people.whole()));
    for (std::int64_t n = 1; n <= people.whole(); ++n)
        lineOf.push_back(resultLine(personOf(people.at(n))));
    const auto lineOfRecord = [&lineOf](std::int64_t n) -> const std::string& {
        return lineOf[static_cast<std::size_t>(n - 1)];
    };

    // The people file: same length, the tail untouched, each record as it
    // was or stamped, and each stamped one listed.
    require(peopleAfter.size() == people.whole() * kPersonRecordSize + people.tail().size() &&
                after.tail() == people.tail(),
            "the pick changed the people file's length or its partial record");
    std::int64_t changed = 0;
    for (std::int64_t n = 1; n <= people.whole(); ++n) {
        if (after.at(n) == people.at(n)) continue;
        const PersonRecord before = personOf(people.at(n));
        require(!isOmitted(before), "the pick changed omitted record", n);
        require(after.at(n) == bytesOf(stamped(before)),
                "the pick changed more than the date and count of record", n);
        require(listed.contains(lineOfRecord(n)), "the pick changed unlisted record", n);
        ++changed;
    }
    require(changed <= outcome.picked, "the pick changed more records than it picked");

    // The history: the whole records as they were, then one per pick, in
    // the order listed, each from an eligible person stamped in the file.
    if (outcome.picked == 0) {
        require(historyAfter == in.history, "a pick of nobody changed the history");
        return;
    }
    require(historyAfter.size() == historyWhole.size() + static_cast<std::size_t>(outcome.picked) *
                                                             kHistoryRecordSize &&
                historyAfter.compare(0, historyWhole.size(), historyWhole) == 0,
            "the history did not grow by one whole record per pick");
    const Records added(std::string_view(historyAfter).substr(historyWhole.size()),
                        kHistoryRecordSize);
    for (std::int64_t k = 1; k <= outcome.picked; ++k) {
        bool found = false;
        for (std::int64_t n = 1; n <= people.whole() && !found; ++n) {
            if (lineOfRecord(n) != lines[static_cast<std::size_t>(k - 1)]) continue;
            const PersonRecord before = personOf(people.at(n));
            found = !isOmitted(before) && after.at(n) == bytesOf(stamped(before)) &&
                    added.at(k) == std::string_view(HistoryRecord(before, kPickDate).data(),
                                                    kHistoryRecordSize);
        }
        require(found, "no person picked matches new history record", k);
    }
    if (outcome.kind == PickOutcome::Kind::RanOut) {
        for (std::int64_t n = 1; n <= people.whole(); ++n) {
            const PersonRecord before = personOf(people.at(n));
            require(isOmitted(before) || listed.contains(lineOfRecord(n)),
                    "the pick ran out with eligible record", n);
        }
    }
}

void checkDelete(const FilesUnderTest& files, const Records& people, std::string_view bytes,
                        std::int32_t current) {
    AppState state = files.state(current);
    const ChangeOutcome outcome = deleteRecord(state);
    const std::string afterBytes = files.get(files.people);
    require(!files.exists(files.deleteTemp), "Delete left its temporary file");
    if (current < 1 || current > people.whole()) {
        require(!outcome.changed && afterBytes == bytes, "Delete of no record changed the file");
        return;
    }
    const std::size_t cut = static_cast<std::size_t>(current - 1) * kPersonRecordSize;
    require(outcome.changed, "Delete reports no change");
    require(afterBytes == std::string(bytes.substr(0, cut)) +
                              std::string(bytes.substr(cut + kPersonRecordSize)),
            "Delete did not keep every other record in order, deleting", current);
    require(state.recordCount == roundedRecordCount(afterBytes.size(), kPersonRecordSize),
            "Delete's record count is wrong");
    require(state.currentRecord == (state.recordCount == 0 ? 0 : current),
            "Delete's current record is wrong");
}

void checkAlphabetize(const FilesUnderTest& files, const Records& people,
                             std::string_view bytes, std::int32_t current) {
    AppState state = files.state(current);
    const ChangeOutcome outcome = alphabetize(state);
    const std::string afterBytes = files.get(files.people);
    require(!files.exists(files.sortTemp), "Alphabetize left its temporary file");
    require(state.databasePath == files.people, "Alphabetize changed the database path");
    if (current < 1) {
        require(!outcome.changed && afterBytes == bytes,
                "Alphabetize with no record changed the file");
        return;
    }
    require(outcome.changed, "Alphabetize reports no change");
    const Records after(afterBytes, kPersonRecordSize);
    require(after.whole() == people.whole() && after.tail() == people.tail(),
            "Alphabetize changed the file's length or its partial record");
    // The same whole records, in order by name, equal names in the order
    // they had.
    std::vector<std::string_view> sorted;
    sorted.reserve(static_cast<std::size_t>(people.whole()));
    for (std::int64_t n = 1; n <= people.whole(); ++n) sorted.push_back(people.at(n));
    std::stable_sort(sorted.begin(), sorted.end(), [](std::string_view a, std::string_view b) {
        return sortKey(a.data()) < sortKey(b.data());
    });
    for (std::int64_t n = 1; n <= after.whole(); ++n)
        require(after.at(n) == sorted[static_cast<std::size_t>(n - 1)],
                "Alphabetize left out of order, changed or reordered equal names at record", n);
}

void checkClearOmits(const FilesUnderTest& files, const Records& people,
                            std::string_view bytes, std::int32_t current) {
    AppState state = files.state(current);
    const ChangeOutcome outcome = clearOmits(state);
    const std::string afterBytes = files.get(files.people);
    if (current == 0) {
        require(!outcome.changed && afterBytes == bytes,
                "Clear Omits with no record changed the file");
        return;
    }
    require(outcome.changed, "Clear Omits reports no change");
    std::string expected(bytes);
    for (std::int64_t n = 0; n < people.whole(); ++n)
        expected[static_cast<std::size_t>(n) * kPersonRecordSize + kOmitField.offset] = 'N';
    require(afterBytes == expected, "Clear Omits changed more than the omit marks");
}

// Runs `command`; a FileError is a refusal, which must leave both files as
// they were. Returns false on a refusal.
template <typename Command>
bool refusedUnchanged(const FilesUnderTest& files, const FilesInput& in, const char* what,
                      Command&& command) {
    try {
        command();
        return true;
    } catch (const FileError&) {
        require(files.get(files.people) == in.people && files.get(files.history) == in.history,
                std::string(what) + " was refused but changed a file");
        return false;
    }
}

}  // namespace


// Runs every check on one input, using `folder` of `fs` for its files.
void checkFilesInput(const std::uint8_t* data, std::size_t size, FileSystem& fs,
                     const std::filesystem::path& folder) {
    if (size > kLargestFilesInput) return;
    const std::optional<FilesInput> parsed = FilesInput::parse(data, size);
    if (!parsed) return;
    const FilesInput& in = *parsed;
    const FilesUnderTest files(fs, folder);
    const RemovedAfter removed(fs, {files.people, files.history, files.listing});
    const Records people(in.people, kPersonRecordSize);
    const Records history(in.history, kHistoryRecordSize);
    const auto current =
        static_cast<std::int32_t>(in.current % static_cast<std::int64_t>(people.whole() + 2));
    const auto restore = [&] {
        files.put(files.people, in.people);
        files.put(files.history, in.history);
    };
    restore();

    // The reading commands, on the files as given.
    if (in.commands & FilesInput::kBrowse)
        refusedUnchanged(files, in, "Browsing",
                         [&] { checkBrowse(files, people, in.people.size()); });
    if (in.commands & FilesInput::kLocate)
        refusedUnchanged(files, in, "Locate", [&] { checkLocate(files, people, in.locateText); });
    if (in.commands & FilesInput::kListing)
        refusedUnchanged(files, in, "The listing", [&] { checkListing(files, people); });
    if (in.commands & FilesInput::kHistory)
        refusedUnchanged(files, in, "The history search",
                         [&] { checkHistorySearch(files, history, in.from, in.to); });
    require(files.get(files.people) == in.people, "a reading command changed the people file");
    require(files.get(files.history) == in.history, "a reading command changed the history");

    // The rewrites, each on the files as given.
    if (in.commands & FilesInput::kPick) {
        checkPick(files, in, people, history);
        restore();
    }
    if (in.commands & FilesInput::kDelete) {
        refusedUnchanged(files, in, "Delete",
                         [&] { checkDelete(files, people, in.people, current); });
        restore();
    }
    if (in.commands & FilesInput::kAlphabetize) {
        refusedUnchanged(files, in, "Alphabetize",
                         [&] { checkAlphabetize(files, people, in.people, current); });
        restore();
    }
    if (in.commands & FilesInput::kClearOmits)
        refusedUnchanged(files, in, "Clear Omits",
                         [&] { checkClearOmits(files, people, in.people, current); });
}

}  // namespace raffolo::fuzzcheck
