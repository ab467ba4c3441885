#include "commands/alphabetize.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "files/blockwriter.h"
#include "files/fileerror.h"
#include "files/fileview.h"
#include "text/fixedtext.h"
#include "records/recordfile.h"
#include "files/tempname.h"
#include "files/wholefilereplace.h"

namespace raffolo {

namespace {

// One record's place in the order: its trimmed last name and record index.
struct SortEntry {
    std::array<char, kLastNameField.width> key;
    std::uint8_t keyLength;
    std::uint32_t index;  // from 0

    std::string_view name() const { return {key.data(), keyLength}; }
};

std::vector<SortEntry> readKeys(const FileView& view, std::int64_t whole) {
    std::vector<SortEntry> entries(static_cast<std::size_t>(whole));
    for (std::int64_t i = 0; i < whole; ++i) {
        SortEntry& entry = entries[static_cast<std::size_t>(i)];
        const std::string_view name = sortKey(view.data() + i * kPersonRecordSize);
        std::memcpy(entry.key.data(), name.data(), name.size());
        entry.keyLength = static_cast<std::uint8_t>(name.size());
        entry.index = static_cast<std::uint32_t>(i);
    }
    return entries;
}

// Writes the records in `entries` order, then any part-record at the end of
// the file as it is.
void writeSorted(const FileView& view, const std::vector<SortEntry>& entries, File& temp) {
    // No larger a buffer than the file: most databases are far smaller than a block.
    BlockWriter out(temp, static_cast<std::size_t>(std::clamp<std::uint64_t>(
                              view.size(), 1, BlockWriter::kDefaultBlockSize)));
    out.expect(view.size());
    for (const SortEntry& entry : entries)
        out.append(view.data() + static_cast<std::uint64_t>(entry.index) * kPersonRecordSize,
                   kPersonRecordSize);
    const std::uint64_t tailFrom = entries.size() * kPersonRecordSize;
    out.append(view.data() + tailFrom, static_cast<std::size_t>(view.size() - tailFrom));
    out.flush();
}

}  // namespace

std::string_view sortKey(const char* record) {
    return trimmed(std::string_view(record + kLastNameField.offset, kLastNameField.width));
}

ChangeOutcome alphabetize(AppState& state, ReplacedFile* replaced) {
    const std::string tempPath =
        tempPathBeside(state.databaseFolder + state.databaseFileName, kSortTempName);
    try {
        removeLeftover(*state.files, tempPath);
    } catch (const FileError&) {
        // Opening the temporary file empty below replaces a leftover anyway.
    }
    totalRecords(state);
    ChangeOutcome outcome;
    if (state.currentRecord <= 0) return outcome;

    RecordFile database = openPeople(*state.files, state.databasePath, File::Mode::Read);
    const std::int64_t whole = database.wholeRecords();
    FileView view = FileView::map(database.file());
    std::vector<SortEntry> entries = readKeys(view, whole);
    // std::string_view compares as unsigned bytes: by character code.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const SortEntry& a, const SortEntry& b) { return a.name() < b.name(); });

    outcome.unconfirmed = replaceWholeFile(
        *state.files, state.databasePath, tempPath,
        [&](File& temp) {
            writeSorted(view, entries, temp);
            // Shortened meanwhile: the old file is left as the other program made it.
            view.checkWhole(database.file());
        },
        [&](File locked) { state.databaseLock.carryTo(std::move(locked)); });
    // The sort is done; what follows needs no disk. The read-only handle on
    // the old file closes quietly as it goes: its close says nothing about
    // the new one.
    outcome.changed = true;
    if (!entries.empty())
        std::copy_n(
            view.data() + static_cast<std::uint64_t>(entries.front().index) * kPersonRecordSize,
            kPersonRecordSize, state.currentPerson.data());
    if (replaced) {
        replaced->file = std::move(database.file());
        replaced->view.emplace(std::move(view));
    }
    state.databasePath = state.databaseFolder + state.databaseFileName;
    return outcome;
}

}  // namespace raffolo
