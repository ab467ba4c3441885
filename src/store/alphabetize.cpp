/*
 * Sorts the people database by trimmed last name, by character code, and keeps records with equal
 * names in file order. The last-name keys of every whole record are read in blocks into small
 * entries, and the entries are sorted. The records are then copied in the new order into a
 * temporary file beside the database, and that file replaces the database whole. Any part-record
 * at the end follows the sorted records. Afterwards the state's current person is the first record
 * in the new order.
 */
#include "store/alphabetize.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "store/fileerror.h"
#include "store/fixedtext.h"
#include "store/recordfile.h"
#include "store/tempname.h"
#include "store/wholefilereplace.h"

namespace raffolo {

namespace {

// One block buffer holds 16384 × 520 = 8,519,680 bytes.
constexpr std::int64_t kRecordsPerBlock = 16384;

// One record's place in the order: its trimmed last name and record index.
struct SortEntry {
    // The key is at most the 25-byte last-name field, so its length always fits in keyLength.
    std::array<char, kLastNameField.width> key;
    std::uint8_t keyLength;
    std::uint32_t index;  // from 0

    std::string_view name() const { return {key.data(), keyLength}; }
};

std::vector<SortEntry> readKeys(const File& database, std::int64_t whole) {
    std::vector<SortEntry> entries(static_cast<std::size_t>(whole));
    // The buffer is sized for a full block even when the file holds fewer records.
    std::vector<char> block(static_cast<std::size_t>(kRecordsPerBlock) * kPersonRecordSize);
    for (std::int64_t first = 0; first < whole; first += kRecordsPerBlock) {
        // The last block may be short: with 20000 records, the second block reads 3616.
        const std::int64_t count = std::min(kRecordsPerBlock, whole - first);
        database.readAt(static_cast<std::uint64_t>(first) * kPersonRecordSize, block.data(),
                        static_cast<std::size_t>(count) * kPersonRecordSize);
        for (std::int64_t i = 0; i < count; ++i) {
            SortEntry& entry = entries[static_cast<std::size_t>(first + i)];
            const std::string_view name = sortKey(block.data() + i * kPersonRecordSize);
            std::memcpy(entry.key.data(), name.data(), name.size());
            entry.keyLength = static_cast<std::uint8_t>(name.size());
            entry.index = static_cast<std::uint32_t>(first + i);
        }
    }
    return entries;
}

// Writes the records in `entries` order, reading runs of neighbouring records
// in one go.
void writeSorted(const File& database, const std::vector<SortEntry>& entries, File& temp) {
    BlockWriter out(temp);
    std::vector<char> run;
    std::size_t at = 0;
    while (at < entries.size()) {
        std::size_t end = at + 1;
        // A run grows while each entry's index is one past the previous one, up to one block. An
        // unchanged order is read a block at a time, while a reversed order is read one record at
        // a time.
        while (end < entries.size() && end - at < static_cast<std::size_t>(kRecordsPerBlock) &&
               entries[end].index == entries[end - 1].index + 1)
            ++end;
        const std::size_t bytes = (end - at) * kPersonRecordSize;
        run.resize(bytes);
        database.readAt(static_cast<std::uint64_t>(entries[at].index) * kPersonRecordSize,
                        run.data(), bytes);
        out.append(run.data(), bytes);
        at = end;
    }
    out.flush();
}

}  // namespace

std::string_view sortKey(const char* record) {
    return trimmed(std::string_view(record + kLastNameField.offset, kLastNameField.width));
}

SortOutcome alphabetize(AppState& state) {
    const std::string tempPath =
        tempPathBeside(state.databaseFolder + state.databaseFileName, kSortTempName);
    try {
        // A failure here is ignored, because opening the temporary file empty replaces a leftover
        // anyway.
        removeFile(tempPath, true);
    } catch (const FileError&) {
        // Opening the temporary file empty below replaces a leftover anyway.
    }
    totalRecords(state);
    // When the count leaves no current record, nothing is opened or written.
    if (state.currentRecord <= 0) return SortOutcome::NoRecords;

    RecordFile database = openPeople(state.databasePath, File::Mode::Read);
    const std::int64_t whole = database.wholeRecords();
    // The length is taken before the sort, so that a part-record after the whole records can be
    // carried over.
    const std::uint64_t size = database.sizeInBytes();
    // The entries come back in record order, so the stable sort keeps equal names in their file
    // order.
    std::vector<SortEntry> entries = readKeys(database.file(), whole);
    // std::string_view compares as unsigned bytes: by character code.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const SortEntry& a, const SortEntry& b) { return a.name() < b.name(); });

    replaceWholeFile(state.databasePath, tempPath, [&](File& temp) {
        writeSorted(database.file(), entries, temp);
        // A part-record at the end is kept, after the sorted records.
        const std::uint64_t tailFrom = static_cast<std::uint64_t>(whole) * kPersonRecordSize;
        // For example, with 1300 bytes and 2 whole records, the 260 bytes from byte 1040 are
        // copied to the same offset in the new file.
        if (size > tailFrom) {
            std::vector<char> tail(static_cast<std::size_t>(size - tailFrom));
            database.file().readAt(tailFrom, tail.data(), tail.size());
            temp.writeAt(tailFrom, tail.data(), tail.size());
        }
    });
    // The index is converted from 0 to a record number. The read goes through the handle opened
    // before the replacement, at the entry's old position, which holds the record that is now
    // first.
    if (!entries.empty()) state.currentPerson = readPerson(database, entries.front().index + 1);
    database.close();
    state.databasePath = state.databaseFolder + state.databaseFileName;
    return SortOutcome::Sorted;
}

}  // namespace raffolo
