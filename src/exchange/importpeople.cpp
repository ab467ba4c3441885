#include "exchange/importpeople.h"

#include "exchange/columnmap.h"
#include "exchange/valuereader.h"
#include "files/blockwriter.h"
#include "files/file.h"
#include "records/confirmappend.h"
#include "records/programfiles.h"
#include "records/recordfile.h"

namespace raffolo {

namespace {

std::string valuesText(std::int64_t values) {
    return std::to_string(values) + (values == 1 ? " value" : " values");
}

// Where the values of a file fall on its lines, to name the line where a
// count that is not a whole number of people goes wrong.
class ValueLines {
public:
    explicit ValueLines(int n) : n_(n) {}

    // The next value, on `line`, the first of a person or not.
    void value(std::int64_t line, bool firstOfPerson) {
        if (line != line_) closeLine(line);
        ++onLine_;
        if (firstOfPerson) {
            personLine_ = line;
            personValues_ = 0;
        }
        ++personValues_;
    }

    // Why `values` are not a whole number of people.
    FileError notMultiple(const std::string& path, std::int64_t values) {
        closeLine(0);
        std::string reason = "The file holds " + valuesText(values) +
                             ", which is not a whole number of people of " + std::to_string(n_) +
                             (n_ == 1 ? " field" : " fields");
        if (firstLineValues_ % n_ == 0 && firstOddLine_ > 0)
            reason += ". It first goes wrong on line " + std::to_string(firstOddLine_) +
                      ", which holds " + valuesText(firstOddValues_);
        else
            reason += ". The last person, which begins on line " + std::to_string(personLine_) +
                      ", has only " + valuesText(personValues_) + " of " + std::to_string(n_);
        return FileError("read", path, reason);
    }

private:
    // The line being read ends; `next` begins (0 for none).
    void closeLine(std::int64_t next) {
        if (line_ > 0) {
            if (firstLineValues_ == 0) firstLineValues_ = onLine_;
            if (firstOddLine_ == 0 && onLine_ % n_ != 0) {
                firstOddLine_ = line_;
                firstOddValues_ = onLine_;
            }
        }
        line_ = next;
        onLine_ = 0;
    }

    int n_;
    std::int64_t line_ = 0;
    std::int64_t onLine_ = 0;
    std::int64_t firstLineValues_ = 0;
    std::int64_t firstOddLine_ = 0;
    std::int64_t firstOddValues_ = 0;
    std::int64_t personLine_ = 0;
    std::int64_t personValues_ = 0;
};

// The person of the values just read into `columns`, as an import adds it.
PersonRecord importedPerson(const ColumnMap& columns, const std::string& dateEntered) {
    PersonRecord person;
    for (const Column& column : columns)
        person.setField(exchangeField(column.fieldCode).field, column.value);
    person.setField(PersonField::DateEntered, dateEntered);
    person.setTimesPicked(0);
    person.setField(PersonField::Omit, "N");
    return person;
}

// True when storing `value` in a field of `width` loses more than spaces.
bool cutShort(const std::string& value, std::size_t width) {
    const std::size_t last = value.find_last_not_of(' ');
    return last != std::string::npos && last >= width;
}

// The second pass: appends the outcome.count people of the exchange file to
// the database, in batches after its last whole person. A batch that fails
// is taken back, so the file ends with the last person written; failures
// are thrown, with `outcome` saying what was appended before them.
void appendPeople(const ImportRequest& request, const Progress& progress,
                  ExchangeEncoding encoding, ImportOutcome& outcome) {
    ColumnMap columns = assignColumns(request.ticks);
    ValueReader reader(*request.files, request.exchangePath, encoding);
    if (request.firstLineNames && !reader.atEnd()) reader.skipLine();
    RecordFile database = openPeople(*request.files, request.databasePath);
    BlockWriter out(database.file(),
                    static_cast<std::size_t>(kImportBatchRecords) * kPersonRecordSize,
                    static_cast<std::uint64_t>(database.wholeRecords()) * kPersonRecordSize,
                    database.sizeInBytes());
    out.expect(static_cast<std::uint64_t>(outcome.count) * kPersonRecordSize);
    const std::int64_t first = database.nextRecord();
    // Another program may have replaced, removed or cut short the database
    // meanwhile: that says more than the write it stopped, and the success
    // would be untrue. Only the people the file at the path still holds
    // count as appended.
    const auto confirm = [&] {
        std::int64_t inFile = 0;
        if (std::optional<FileError> misplaced =
                confirmAppended(*request.files, database.file(), request.databasePath, first,
                                outcome.appended, &inFile)) {
            outcome.appended = inFile;
            throw *misplaced;
        }
    };
    PersonRecord person;
    // Counts the people written so far; true when there are new ones, the
    // last of them being `person`.
    const auto countWritten = [&] {
        const auto written = static_cast<std::int64_t>(out.written() / kPersonRecordSize);
        if (written == outcome.appended) return false;
        outcome.appended = written;
        outcome.lastAppended = person;
        return true;
    };
    // Writes what is buffered; a failure says why only after counting and
    // confirming what reached the file.
    const auto flush = [&] {
        try {
            out.flush();
        } catch (const FileError&) {
            countWritten();
            confirm();
            throw;
        }
    };
    try {
        for (std::int64_t i = 0; i < outcome.count; ++i) {
            bool fitted = false;
            std::int64_t line = 0;
            for (Column& column : columns) {
                reader.next(column.value);
                if (line == 0) line = reader.valueLine();
                fitted = fitted || reader.lastValueLost() > 0 ||
                          cutShort(column.value, exchangeField(column.fieldCode).width);
            }
            person = importedPerson(columns, request.dateEntered);
            if (fitted && outcome.changedToFit++ == 0) {
                outcome.firstChangedToFitLine = line;
                outcome.firstChangedToFit = person;
            }
            out.append(person.data(), kPersonRecordSize);
            countWritten();
            // Each person counts as it goes, so the caller's bar moves
            // smoothly between the batch writes.
            if (!progress.reach(i + 1)) {
                outcome.cancelled = i + 1 < outcome.count;
                break;
            }
        }
    } catch (const FileError&) {
        // The file changed since the first pass: keep the whole people read
        // before the problem, as a record-by-record append would.
        flush();
        countWritten();
        confirm();
        throw;
    }
    flush();
    if (countWritten()) progress.reach(outcome.appended);
    reader.close();
    database.sync();
    confirm();
    database.close();
}

}  // namespace

std::int64_t countGroups(FileSystem& files, const std::string& exchangePath, int n,
                         ExchangeEncoding* encoding, bool firstLineNames) {
    // The values are only skipped here; what the whole file holds decides
    // how the second pass reads them.
    ValueReader reader(files, exchangePath, ExchangeEncoding::Bytes);
    if (firstLineNames && !reader.atEnd()) reader.skipLine();
    ValueLines lines(n);
    std::int64_t count = 0;
    while (!reader.atEnd()) {
        for (int k = 0; k < n; ++k) {
            if (k > 0 && reader.atEnd()) throw lines.notMultiple(exchangePath, count * n + k);
            reader.skip();
            lines.value(reader.valueLine(), k == 0);
        }
        ++count;
    }
    if (encoding) *encoding = reader.encodingRead();
    reader.close();
    return count;
}

ImportOutcome importPeople(const ImportRequest& request, const Progress& progress) {
    ImportOutcome outcome;
    const int n = static_cast<int>(assignColumns(request.ticks).size());
    ExchangeEncoding encoding = ExchangeEncoding::Bytes;
    try {
        refuseProgramFile(*request.files, request.exchangePath, ProgramFileUse::Import);
        if (request.files->sameFile(request.exchangePath, request.databasePath))
            throw FileError("read", request.exchangePath,
                            "It is the current database; choose another file to import");
        outcome.count = countGroups(*request.files, request.exchangePath, n, &encoding,
                                    request.firstLineNames);
    } catch (const FileError& error) {
        outcome.stoppedBy = error;
        return outcome;
    }
    progress.begin(outcome.count);
    outcome.secondPass = true;
    try {
        appendPeople(request, progress, encoding, outcome);
    } catch (const FileError& error) {
        outcome.stoppedBy = error;
    }
    return outcome;
}

}  // namespace raffolo
