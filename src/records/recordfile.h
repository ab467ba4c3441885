#pragma once
// A file of fixed-length records addressed by number from 1, with no header.

#include <cstdint>
#include <string>

#include "files/filesystem.h"
#include "records/personrecord.h"

namespace raffolo {

class RecordFile {
public:
    // Opens `path` for record access; a missing file is created empty
    // (Mode::ReadWrite), or must exist (Mode::Read, Mode::ReadWriteExisting).
    static RecordFile open(FileSystem& files, const std::string& path, std::size_t recordSize,
                           File::Mode mode = File::Mode::ReadWrite);

    const std::string& path() const { return file_.path(); }
    std::uint64_t sizeInBytes() const { return size_; }

    // Length / record size, rounded to the nearest whole number, halves to even.
    std::int64_t recordCount() const;
    // Length / record size with any fraction dropped: the records fully present.
    std::int64_t wholeRecords() const;
    // The number an appended record takes: wholeRecords() + 1. A record cut
    // short at the end (a write that was killed) is written over, never
    // left in front of the new one as a record completed with zeros.
    std::int64_t nextRecord() const { return wholeRecords() + 1; }

    // Reads record n, 1 <= n <= wholeRecords(); any other n is a FileError.
    void read(std::int64_t n, char* record) const;
    // Writes record n, 1 <= n <= nextRecord(). A write that fails
    // part-way puts back the bytes it covered and cuts the file back to its
    // previous length. `onFile`, when the caller holds them, are the record's
    // bytes now on file (n <= wholeRecords()), which spares reading them.
    void write(std::int64_t n, const char* record, const char* onFile = nullptr);
    // Writes `count` consecutive records from n on in one step, with the same
    // rules as write(): a failure part-way leaves the file as it was.
    void writeRecords(std::int64_t n, const char* records, std::int64_t count,
                      const char* onFile = nullptr);
    // Takes back record n, the last one appended, when a step that belonged
    // with it failed: the file is cut back to end before it.
    void withdraw(std::int64_t n);
    // Writes record nextRecord() and returns its number.
    std::int64_t append(const char* record);

    // Takes the length afresh, for a file another copy may have appended to.
    void refresh() { size_ = file_.size(); }
    void sync() { file_.sync(); }
    void close() { file_.close(); }
    File& file() { return file_; }

private:
    RecordFile(File file, std::size_t recordSize);
    File file_;
    std::size_t recordSize_;
    std::uint64_t size_;
};

// Record length / size rounded to nearest, halves to even.
std::int64_t roundedRecordCount(std::uint64_t bytes, std::size_t recordSize);

// People database shorthands.
RecordFile openPeople(FileSystem& files, const std::string& path,
                      File::Mode mode = File::Mode::ReadWrite);
PersonRecord readPerson(const RecordFile& file, std::int64_t n);
void writePerson(RecordFile& file, std::int64_t n, const PersonRecord& person);

}  // namespace raffolo
