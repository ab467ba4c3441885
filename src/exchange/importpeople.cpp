#include "exchange/importpeople.h"

#include "exchange/columnmap.h"
#include "exchange/valuereader.h"
#include "store/blockwriter.h"
#include "store/file.h"
#include "store/recordfile.h"

namespace raffolo {

namespace {

FileError notMultiple(const std::string& path, std::int64_t values, int n) {
    return FileError("read", path,
                     "The file holds " + std::to_string(values) +
                         " values, which is not a whole number of people of " + std::to_string(n) +
                         (n == 1 ? " field" : " fields"));
}

}  // namespace

std::int64_t countGroups(const std::string& exchangePath, int n) {
    ValueReader reader(exchangePath);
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
        outcome.count = countGroups(request.exchangePath, n);
    } catch (const FileError& error) {
        outcome.failure = error;
        return outcome;
    }
    progress.begin(outcome.count);

    outcome.secondPass = true;
    ColumnMap columns = initial;
    try {
        ValueReader reader(request.exchangePath);
        // Appended in batches, after the last whole person; a batch that
        // fails is taken back, so the file ends with the last person written.
        RecordFile database = openPeople(request.databasePath);
        BlockWriter out(database.file(),
                        static_cast<std::size_t>(kImportBatchRecords) * kPersonRecordSize,
                        static_cast<std::uint64_t>(database.recordCount()) * kPersonRecordSize,
                        database.sizeInBytes());
        PersonRecord person;
        // Counts the people written so far; true when there are new ones,
        // the last of them being `person`.
        const auto countWritten = [&] {
            const auto written = static_cast<std::int64_t>(out.written() / kPersonRecordSize);
            if (written == outcome.appended) return false;
            outcome.appended = written;
            outcome.lastAppended = person;
            return true;
        };
        try {
            for (std::int64_t i = 0; i < outcome.count; ++i) {
                for (Column& column : columns) reader.next(column.value);
                person = PersonRecord();
                for (const Column& column : columns)
                    person.setField(exchangeField(column.fieldCode).field, column.value);
                person.setField(PersonField::DateEntered, request.dateEntered);
                person.setTimesPicked(0);
                person.setField(PersonField::Omit, "N");
                out.append(person.data(), kPersonRecordSize);
                countWritten();
                // Each person counts as it goes, so the caller's bar moves
                // smoothly between the batch writes.
                progress.reach(i + 1);
            }
        } catch (const FileError&) {
            // The file changed since the first pass: keep the whole people
            // read before the problem, as a record-by-record append would.
            out.flush();
            countWritten();
            throw;
        }
        out.flush();
        if (countWritten()) progress.reach(outcome.appended);
        reader.close();
        database.sync();
        database.close();
    } catch (const FileError& error) {
        outcome.failure = error;
    }
    return outcome;
}

}  // namespace raffolo
