#pragma once
// One accepted pick as stored in the pick history: exactly the 106 bytes of
// its record. The history is only ever appended to.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/filesystem.h"
#include "records/personrecord.h"
#include "records/recordformat.h"

namespace raffolo {

class RecordFile;

class HistoryRecord {
public:
    // A blank record: every field all spaces.
    HistoryRecord();
    // The pick of `person` on `pickDate` (DateText): the first 6 characters
    // of Code, the names, MI, City, State and Zip at full width.
    HistoryRecord(const PersonRecord& person, std::string_view pickDate);

    // Fields at full width, trailing spaces included.
    std::string_view pickDate() const { return field(kPickDateField); }
    std::string_view codePrefix() const { return field(kCodePrefixField); }
    std::string_view lastName() const { return field(kHistoryLastNameField); }
    std::string_view firstName() const { return field(kHistoryFirstNameField); }
    std::string_view city() const { return field(kHistoryCityField); }
    std::string_view state() const { return field(kHistoryStateField); }
    std::string_view zip() const { return field(kHistoryZipField); }

    const char* data() const { return bytes_.data(); }
    char* data() { return bytes_.data(); }

    bool operator==(const HistoryRecord&) const = default;

private:
    std::string_view field(FieldSpec span) const {
        return std::string_view(bytes_.data() + span.offset, span.width);
    }
    std::array<char, kHistoryRecordSize> bytes_;
};

// Every copy of the program appends to the one history: an append holds the
// history's lock (file.h) and takes the length under it. Waits a little for
// another copy's append; a FileError when that copy keeps it longer.
class HistoryAppendLock {
public:
    // `files` is the file system `history` was opened through.
    HistoryAppendLock(FileSystem& files, RecordFile& history);
    ~HistoryAppendLock();
    HistoryAppendLock(const HistoryAppendLock&) = delete;
    HistoryAppendLock& operator=(const HistoryAppendLock&) = delete;

private:
    RecordFile& history_;
};

// Every whole record of the history at `path`, in record-number order; a
// partly written record at the end is not read. A missing file is created
// empty.
std::vector<HistoryRecord> readHistory(FileSystem& files, const std::string& path);

// The record number after the last whole record: where the next pick goes.
// A partly written tail is overwritten rather than left as a gap.
std::int64_t nextHistoryRecord(const RecordFile& history);

}  // namespace raffolo
