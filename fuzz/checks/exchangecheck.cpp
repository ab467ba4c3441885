// The property check the import fuzzer runs on every input, shared with the
// test that replays the corpus. The first byte picks N and which fields are
// ticked; the rest is the exchange file. The check: the value reader ends on
// any input; the import either appends exactly the people the reader sees
// (with the fixed fields set) or refuses with nothing appended; and the
// people it appended, exported and imported again, come back the same.

#include "fuzzchecks.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "exchange/columnmap.h"
#include "exchange/exportpeople.h"
#include "exchange/importpeople.h"
#include "exchange/valuereader.h"
#include "filebytes.h"
#include "removedafter.h"
#include "files/fileerror.h"
#include "files/filesystem.h"
#include "files/fileview.h"
#include "text/codepage.h"
#include "text/fixedtext.h"
#include "records/recordfile.h"

namespace raffolo::fuzzcheck {

namespace {

constexpr const char* kDate = "01/02/2026";
// The import and its round trip cost the same again for each person, and a
// few hundred people find what thousands would: a file of more stops after
// the reader has read it all.
constexpr std::size_t kMostPeopleImported = 256;

ExchangeTicks ticksFor(std::uint8_t first) {
    const int n = first % kExchangeFieldCount + 1;
    const int start = (first / kExchangeFieldCount) % kExchangeFieldCount;
    ExchangeTicks ticks{};
    for (int k = 0; k < n; ++k)
        ticks[static_cast<std::size_t>((start + k) % kExchangeFieldCount)] = true;
    return ticks;
}

// The whole people of a database, read in place rather than copied out.
class StoredPeople {
public:
    StoredPeople(FileSystem& fs, const std::string& path)
        : StoredPeople(openPeople(fs, path, File::Mode::Read)) {}

    std::size_t size() const { return count_; }
    PersonRecord operator[](std::size_t i) const {
        PersonRecord person;
        std::memcpy(person.data(), view_.data() + i * kPersonRecordSize, kPersonRecordSize);
        return person;
    }

private:
    explicit StoredPeople(RecordFile file)
        : count_(static_cast<std::size_t>(file.wholeRecords())),
          view_(FileView::map(file.file())) {}

    std::size_t count_;
    FileView view_;
};

}  // namespace

bool cannotReadBack(std::string_view value) {
    if (value.find_first_of("\r\n") != std::string_view::npos) return true;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '"') continue;
        std::size_t j = i + 1;
        while (j < value.size() && value[j] == ' ') ++j;
        if (j < value.size() && (value[j] == ',' || value[j] == '\r' || value[j] == '\n'))
            return true;
    }
    return false;
}

// Runs every check on one input, using `folder` of `fs` for its files.
void checkExchangeInput(const std::uint8_t* data, std::size_t size, FileSystem& fs,
                        const std::filesystem::path& folder) {
    if (size == 0) return;
    const ExchangeTicks ticks = ticksFor(data[0]);
    const ColumnMap columns = assignColumns(ticks);
    const auto n = columns.size();
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    // The reader in memory: it ends, and gives at most one value per byte.
    std::vector<std::string> values;
    bool refused = false;
    try {
        ValueReader reader(bytes, "input");
        while (!reader.atEnd()) {
            require(values.size() <= bytes.size(), "the reader gives more values than bytes");
            values.emplace_back();
            reader.next(values.back());
        }
    } catch (const FileError&) {
        refused = true;
    }
    if (!refused && values.size() / n > kMostPeopleImported) return;

    const std::string in = (folder / "in.txt").string();
    const std::string a = (folder / "a.dat").string();
    const std::string b = (folder / "b.dat").string();
    const std::string x = (folder / "x.txt").string();
    const RemovedAfter removed(fs, {in, a, b, x});
    writeBytes(fs, in, bytes);

    const ImportOutcome first = importPeople({in, a, ticks, kDate, &fs});
    if (!first.succeeded()) {
        require(refused || values.size() % n != 0,
                "an import failed that the reader accepts: " + std::string(first.stoppedBy->what()));
        require(!fs.fileExists(a), "a refused import wrote to the database");
        return;
    }
    require(!refused && values.size() % n == 0, "an import succeeded that the reader refuses");
    require(first.count == static_cast<std::int64_t>(values.size() / n), "wrong count");
    require(first.appended == first.count, "not every person was appended");
    const StoredPeople people(fs, a);
    require(people.size() == values.size() / n, "the database holds the wrong number of records");
    bool exact = true;
    for (std::size_t i = 0; i < people.size(); ++i) {
        PersonRecord expected;
        for (std::size_t k = 0; k < n; ++k)
            expected.setField(exchangeField(columns[k].fieldCode).field, values[i * n + k]);
        expected.setField(PersonField::DateEntered, kDate);
        expected.setField(PersonField::Omit, "N");
        require(people[i] == expected, "the values differ from those stored for person",
                static_cast<std::int64_t>(i + 1));
        for (const Column& column : columns)
            if (cannotReadBack(trimmed(people[i].field(exchangeField(column.fieldCode).field))))
                exact = false;
    }
    if (!exact) return;

    // Export then import with the same boxes gives back the trimmed fields,
    // unless the exported bytes happen to be well-formed UTF-8 with a byte
    // above 127: the import then reads them as UTF-8, as it would any such
    // file.
    exportPeople({a, x, ticks, &fs});
    Utf8Check exported;
    exported.feed(readBytes(fs, x));
    const bool readAsUtf8 = exported.wellFormed() && exported.anyHighByte();
    const ImportOutcome second = importPeople({x, b, ticks, kDate, &fs});
    require(second.succeeded(), "the export did not import again");
    require(second.count == first.count, "the export imported as a different number of people");
    const StoredPeople copies(fs, b);
    require(copies.size() == people.size(),
            "the export came back as a different number of records");
    for (std::size_t i = 0; i < people.size(); ++i) {
        const PersonRecord person = people[i];
        for (const Column& column : columns) {
            const ExchangeField& field = exchangeField(column.fieldCode);
            const std::string_view written = trimmed(person.field(field.field));
            if (copies[i].field(field.field) !=
                fixedText(readAsUtf8 ? utf8ToCp1252(written) : std::string(written), field.width))
                throw CheckFailure("person " + std::to_string(i + 1) + " changed in " +
                                   field.caption);
        }
    }
}

}  // namespace raffolo::fuzzcheck
