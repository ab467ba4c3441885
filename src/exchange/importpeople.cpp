#include "exchange/importpeople.h"

#include <cstring>
#include <vector>

#include "exchange/columnmap.h"
#include "exchange/valuereader.h"
#include "store/file.h"
#include "store/recordfile.h"

namespace raffolo {

namespace {

// Appends whole records to the database in batches. A batch that fails is
// cut off again, so the file ends with the last whole person written.
class BatchAppender {
public:
    BatchAppender(FileSystem& files, const std::string& databasePath)
        : file_(files.open(databasePath, File::Mode::ReadWrite)),
          length_(file_.size()),
          last_(roundedRecordCount(length_, kPersonRecordSize)) {}

    void add(const PersonRecord& person) {
        batch_.insert(batch_.end(), person.data(), person.data() + kPersonRecordSize);
    }
    bool full() const {
        return batch_.size() >= static_cast<std::size_t>(kImportBatchRecords) * kPersonRecordSize;
    }
    // Writes the batch; returns how many people it held.
    std::int64_t flush() {
        if (batch_.empty()) return 0;
        const std::uint64_t offset = static_cast<std::uint64_t>(last_) * kPersonRecordSize;
        const std::uint64_t end = offset + batch_.size();
        try {
            file_.writeAt(offset, batch_.data(), batch_.size());
        } catch (const FileError&) {
            batch_.clear();
            if (end > length_) {
                try {
                    file_.cutBack(length_);
                } catch (const FileError&) {
                    // The write's own error is the one to report.
                }
            }
            throw;
        }
        const auto people = static_cast<std::int64_t>(batch_.size() / kPersonRecordSize);
        if (end > length_) length_ = end;
        last_ += people;
        batch_.clear();
        return people;
    }
    // Flushes the people appended to the disk and closes the file.
    void close() {
        file_.sync();
        file_.close();
    }

private:
    File file_;
    std::uint64_t length_;
    std::int64_t last_;
    std::vector<char> batch_;
};

FileError notMultiple(const std::string& path, std::int64_t values, int n) {
    return FileError("read", path,
                     "The file holds " + std::to_string(values) +
                         " values, which is not a whole number of people of " + std::to_string(n) +
                         (n == 1 ? " field" : " fields"));
}

}  // namespace

std::int64_t countGroups(FileSystem& files, const std::string& exchangePath, int n) {
    ValueReader reader(files, exchangePath);
    std::int64_t count = 0;
    while (!reader.atEnd()) {
        for (int k = 0; k < n; ++k) {
            if (k > 0 && reader.atEnd()) throw notMultiple(exchangePath, count * n + k, n);
            reader.skip();
        }
        ++count;
    }
    reader.close();
    return count;
}

ImportOutcome importPeople(const ImportRequest& request, const ExchangeProgress& progress) {
    ImportOutcome outcome;
    const ColumnMap initial = assignColumns(request.ticks);
    const int n = static_cast<int>(initial.size());
    try {
        outcome.count = countGroups(*request.files, request.exchangePath, n);
    } catch (const FileError& error) {
        outcome.failure = error;
        return outcome;
    }
    progress.begin(outcome.count);

    outcome.secondPass = true;
    ColumnMap columns = initial;
    try {
        ValueReader reader(*request.files, request.exchangePath);
        BatchAppender database(*request.files, request.databasePath);
        PersonRecord person;
        try {
            for (std::int64_t i = 0; i < outcome.count; ++i) {
                for (Column& column : columns) reader.next(column.value);
                person = PersonRecord();
                for (const Column& column : columns)
                    person.setField(exchangeField(column.fieldCode).field, column.value);
                person.setField(PersonField::DateEntered, request.dateEntered);
                person.setTimesPicked(0);
                person.setField(PersonField::Omit, "N");
                database.add(person);
                if (database.full()) {
                    outcome.appended += database.flush();
                    outcome.lastAppended = person;
                }
                // Each person counts as it goes, so the caller's bar moves
                // smoothly between the batch writes.
                progress.reach(i + 1);
            }
        } catch (const FileError&) {
            // The file changed since the first pass: keep the whole people
            // read before the problem, as a record-by-record append would.
            const std::int64_t written = database.flush();
            if (written > 0) {
                outcome.appended += written;
                outcome.lastAppended = person;
            }
            throw;
        }
        const std::int64_t written = database.flush();
        if (written > 0) {
            outcome.appended += written;
            outcome.lastAppended = person;
            progress.reach(outcome.appended);
        }
        reader.close();
        database.close();
    } catch (const FileError& error) {
        outcome.failure = error;
    }
    return outcome;
}

}  // namespace raffolo
