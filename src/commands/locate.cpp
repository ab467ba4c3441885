/*
 * Builds the Locate result items from person records and finds matches by scanning a memory map of
 * the database. searchPeople checks each whole record with matchesPrefix and formats the hits with
 * itemOf. recordNumberOfItem reads the number back out of such an item, and chooseForEditing uses
 * that number to load the record into AppState for editing.
 */
#include "commands/locate.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "files/fileerror.h"
#include "files/fileview.h"
#include "text/fixedtext.h"
#include "text/numbers.h"
#include "records/recordfile.h"

namespace raffolo {

namespace {

std::string_view fieldOf(const char* record, FieldSpec span) {
    return {record + span.offset, span.width};
}

std::string itemOf(const char* record, std::int64_t recordNumber) {
    std::string item;
    // Room for the three full-width fields, plus 16 for the separators and the number text.
    item.reserve(kLastNameField.width + kFirstNameField.width + kCityField.width + 16);
    item.append(fieldOf(record, kLastNameField));
    item.append(", ");
    item.append(fieldOf(record, kFirstNameField));
    item.append(" - ");
    item.append(fieldOf(record, kCityField));
    item.append(" - ");
    item.append(signedNumberText(static_cast<double>(recordNumber)));
    return item;
}

}  // namespace

std::string locateItem(const PersonRecord& person, std::int64_t recordNumber) {
    return itemOf(person.data(), recordNumber);
}

bool matchesPrefix(const char* record, std::string_view search) {
    const std::string_view last = trimmed(fieldOf(record, kLastNameField));
    // Example with LastName "Lee" and FirstName "Ann": the search "Le" is no longer than "Lee" and
    // matches here. "Lee,A" is longer, so the comma at index 3 and the rest "A" checked against
    // "Ann" decide. An empty search matches every record.
    if (search.size() <= last.size()) return last.substr(0, search.size()) == search;
    if (last != search.substr(0, last.size()) || search[last.size()] != ',') return false;
    const std::string_view rest = search.substr(last.size() + 1);
    const std::string_view first = trimmed(fieldOf(record, kFirstNameField));
    return rest.size() <= first.size() && first.substr(0, rest.size()) == rest;
}

std::vector<std::string> searchPeople(FileSystem& files, const std::string& databasePath,
                                      std::string_view searchText, PersonRecord& lastRead) {
    const std::string_view search = trimmed(searchText);
    // Read only: a database the user may only read can still be searched.
    RecordFile database = openPeople(files, databasePath, File::Mode::ReadOrCreate);
    const std::int64_t whole = database.wholeRecords();
    const FileView view = FileView::map(database.file());
    std::vector<std::string> items;
    for (std::int64_t i = 0; i < whole; ++i) {
        const char* record = view.data() + i * kPersonRecordSize;
        if (matchesPrefix(record, search)) items.push_back(itemOf(record, i + 1));
    }
    view.checkWhole(database.file());
    // With no whole record, lastRead keeps what it held.
    if (whole > 0)
        std::copy_n(view.data() + (whole - 1) * kPersonRecordSize, kPersonRecordSize,
                    lastRead.data());
    database.close();
    return items;
}

std::int32_t recordNumberOfItem(std::string_view item) {
    const std::string_view text = trimmed(item);
    const auto space = text.find_last_of(' ');
    const std::string_view number = space == std::string_view::npos ? text : text.substr(space + 1);
    const double value = roundHalfEven(numericValue(number));
    // Negative values and NaN, which fails every comparison, both give 0, a number no record has.
    if (!(value >= 0)) return 0;
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(value);
}

void chooseForEditing(AppState& state, std::int32_t n) {
    RecordFile database = openPeople(*state.files, state.databasePath, File::Mode::Read);
    // The check and the read come before any state changes, so a missing record leaves
    // currentPerson, currentRecord and editMode as they were.
    if (n < 1 || n > database.wholeRecords())
        throw FileError(
            "read", state.databasePath,
            "There is no record " + std::to_string(n) + " in the file; it may have been deleted");
    const PersonRecord person = readPerson(database, n);
    database.close();
    state.currentPerson = person;
    state.currentRecord = n;
    state.editMode = true;
}

}  // namespace raffolo
