#include "records/historyrecord.h"

#include <chrono>

#include "files/fileerror.h"
#include "text/fixedtext.h"
#include "records/recordfile.h"

namespace raffolo {

static_assert(sizeof(HistoryRecord) == kHistoryRecordSize, "records are read back to back");

namespace {
void copyField(char* to, FieldSpec target, std::string_view text) {
    storeFixedText(to + target.offset, target.width, text);
}
}  // namespace

HistoryRecord::HistoryRecord() {
    bytes_.fill(' ');
}

HistoryRecord::HistoryRecord(const PersonRecord& person, std::string_view pickDate)
    : HistoryRecord() {
    char* to = bytes_.data();
    copyField(to, kPickDateField, pickDate);
    copyField(to, kCodePrefixField, person.field(PersonField::Code));
    copyField(to, kHistoryLastNameField, person.field(PersonField::LastName));
    copyField(to, kHistoryFirstNameField, person.field(PersonField::FirstName));
    copyField(to, kHistoryMiField, person.field(PersonField::MI));
    copyField(to, kHistoryCityField, person.field(PersonField::City));
    copyField(to, kHistoryStateField, person.field(PersonField::State));
    copyField(to, kHistoryZipField, person.field(PersonField::Zip));
}

std::int64_t nextHistoryRecord(const RecordFile& history) {
    return history.wholeRecords() + 1;
}

HistoryAppendLock::HistoryAppendLock(FileSystem& files, RecordFile& history) : history_(history) {
    bool locked = true;
    try {
        // Another copy's append takes microseconds; seconds mean it is stuck.
        locked = history.file().lockWithin(File::LockKind::Exclusive, std::chrono::seconds(5));
    } catch (const FileError&) {
        // No locks on this file system: the append goes on unguarded.
    }
    if (!locked) throw FileError("write", files.absolutePath(history.path()), File::kInUseReason);
    try {
        history.refresh();
    } catch (...) {
        history.file().unlock();
        throw;
    }
}

HistoryAppendLock::~HistoryAppendLock() {
    history_.file().unlock();
}

std::vector<HistoryRecord> readHistory(FileSystem& files, const std::string& path) {
    // Only read: an existing history needs no write permission to be listed.
    RecordFile history =
        RecordFile::open(files, path, kHistoryRecordSize,
                         files.fileExists(path) ? File::Mode::Read : File::Mode::ReadWrite);
    const std::int64_t count = history.wholeRecords();
    std::vector<HistoryRecord> records(static_cast<std::size_t>(count));
    // One read for the whole file; the history is small next to memory.
    if (count > 0)
        history.file().readAt(0, records.front().data(),
                              static_cast<std::size_t>(count) * kHistoryRecordSize);
    history.close();
    return records;
}

}  // namespace raffolo
