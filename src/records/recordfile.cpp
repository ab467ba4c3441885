/*
 * Gives numbered access to the fixed-length records of a file with no header, and keeps the file's
 * length in size_ so that counts, bounds checks and appends never ask the file system. size_ is
 * taken when the file is opened. It grows as writes pass the end, shrinks on withdraw(), and is
 * taken afresh only by refresh(). Reads stop at the last whole record, while writes may reach one
 * past it.
 */
#include "records/recordfile.h"

#include "files/blockwriter.h"
#include "files/fileerror.h"

namespace raffolo {

std::int64_t roundedRecordCount(std::uint64_t bytes, std::size_t recordSize) {
    const std::uint64_t whole = bytes / recordSize;
    const std::uint64_t rest = bytes % recordSize;
    std::uint64_t count = whole;
    // Rounds half to even: with 520-byte records, 1300 bytes give whole 2 and rest 260, a tie with
    // whole even, so 2. 1820 bytes give whole 3 and the same tie, so 4.
    if (2 * rest > recordSize || (2 * rest == recordSize && whole % 2 == 1)) ++count;
    return static_cast<std::int64_t>(count);
}

RecordFile RecordFile::open(FileSystem& files, const std::string& path, std::size_t recordSize,
                            File::Mode mode) {
    return RecordFile(files.open(path, mode), recordSize);
}

RecordFile::RecordFile(File file, std::size_t recordSize)
    : file_(std::move(file)), recordSize_(recordSize), size_(file_.size()) {}

std::int64_t RecordFile::recordCount() const {
    return roundedRecordCount(size_, recordSize_);
}

std::int64_t RecordFile::wholeRecords() const {
    return static_cast<std::int64_t>(size_ / recordSize_);
}

void RecordFile::read(std::int64_t n, char* record) const {
    if (n < 1 || n > wholeRecords())
        throw FileError("read", path(), "There is no record " + std::to_string(n) + " in the file");
    // Records count from 1, so record n starts (n - 1) record sizes in: with 520-byte records,
    // record 3 starts at byte 1040.
    file_.readAt(static_cast<std::uint64_t>(n - 1) * recordSize_, record, recordSize_);
}

void RecordFile::write(std::int64_t n, const char* record, const char* onFile) {
    writeRecords(n, record, 1, onFile);
}

void RecordFile::writeRecords(std::int64_t n, const char* records, std::int64_t count,
                              const char* onFile) {
    // The upper bound is nextRecord(), built on whole records, so n may append one record or
    // overwrite a part-record left at the end, but never leave a gap.
    if (n < 1 || n > nextRecord() || count < 1)
        throw FileError("write", path(), "Record " + std::to_string(n) + " lies outside the file");
    const std::size_t bytes = static_cast<std::size_t>(count) * recordSize_;
    const std::uint64_t offset = static_cast<std::uint64_t>(n - 1) * recordSize_;
    writeOrRestore(file_, offset, records, bytes, size_, onFile);
    const std::uint64_t end = offset + bytes;
    // Overwriting inside the file leaves the length alone; only a write that ends past it raises
    // size_.
    if (end > size_) size_ = end;
}

void RecordFile::withdraw(std::int64_t n) {
    // Cutting at record n's start drops it and anything after it: with n = 5 and 520-byte records,
    // the file ends at byte 2080.
    const std::uint64_t end = static_cast<std::uint64_t>(n - 1) * recordSize_;
    file_.cutBack(end);
    size_ = end;
}

std::int64_t RecordFile::append(const char* record) {
    // The number is taken before the write, which moves nextRecord() on by one.
    const std::int64_t n = nextRecord();
    write(n, record);
    return n;
}

RecordFile openPeople(FileSystem& files, const std::string& path, File::Mode mode) {
    return RecordFile::open(files, path, kPersonRecordSize, mode);
}

PersonRecord readPerson(const RecordFile& file, std::int64_t n) {
    PersonRecord person;
    file.read(n, person.data());
    return person;
}

void writePerson(RecordFile& file, std::int64_t n, const PersonRecord& person) {
    file.write(n, person.data());
}

}  // namespace raffolo
