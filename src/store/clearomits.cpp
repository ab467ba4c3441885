/*
 * Sets the Omit byte of each whole record of the database to 'N', reading the file in blocks of up
 * to kRecordsPerBlock records and writing back only those blocks where some byte changed. When
 * every block is done it syncs and closes the file.
 */
#include "store/clearomits.h"

#include <algorithm>
#include <vector>

#include "store/recordfile.h"

namespace raffolo {

namespace {
constexpr std::int64_t kRecordsPerBlock = 16384;  // about 8.5 MB
constexpr char kNotOmitted = 'N';
}  // namespace

bool clearOmits(AppState& state) {
    // With no current record it returns at once, before the database is opened.
    if (state.currentRecord == 0) return false;
    RecordFile database = openPeople(state.databasePath);
    File& file = database.file();
    const std::int64_t whole = database.wholeRecords();
    std::vector<char> block(static_cast<std::size_t>(kRecordsPerBlock) * kPersonRecordSize);
    for (std::int64_t first = 0; first < whole; first += kRecordsPerBlock) {
        const std::int64_t count = std::min(kRecordsPerBlock, whole - first);
        const std::size_t bytes = static_cast<std::size_t>(count) * kPersonRecordSize;
        const std::uint64_t offset = static_cast<std::uint64_t>(first) * kPersonRecordSize;
        file.readAt(offset, block.data(), bytes);
        bool changed = false;
        // Starting at the Omit field's offset and stepping by one record size visits exactly one
        // byte per record: the Omit byte of each record in the block.
        for (std::size_t at = kOmitField.offset; at < bytes; at += kPersonRecordSize) {
            if (block[at] != kNotOmitted) {
                block[at] = kNotOmitted;
                changed = true;
            }
        }
        // A block already all "N" would be written back byte for byte as it is.
        if (changed) file.writeAt(offset, block.data(), bytes);
        // Only the final block ends at the last whole record. That record is copied after its mark
        // is set, so CurrentPerson holds 'N' there.
        if (first + count == whole)
            std::copy_n(block.data() + bytes - kPersonRecordSize, kPersonRecordSize,
                        state.currentPerson.data());
    }
    database.sync();
    database.close();
    return true;
}

}  // namespace raffolo
