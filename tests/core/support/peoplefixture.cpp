/*
 * Builds person and history databases for tests from plain values and writes them as raw
 * fixed-size records with std::ofstream, bypassing the program's file layer. readPeople reads a
 * database back through openPeople and readPerson on the system file system. stateFor sets up the
 * AppState a command starts from. failsWhen puts a FaultyFileSystem over the state's files for one
 * command and restores the original pointer afterwards.
 */
#include "peoplefixture.h"

#include <fstream>

#include "files/fileerror.h"
#include "records/recordfile.h"
#include "testing/faultyfilesystem.h"

namespace raffolo::testing {

PersonRecord makePerson(const Person& person) {
    PersonRecord record;
    record.setField(PersonField::Code, person.code);
    record.setField(PersonField::LastName, person.lastName);
    record.setField(PersonField::FirstName, person.firstName);
    record.setField(PersonField::City, person.city);
    record.setField(PersonField::State, person.state);
    record.setField(PersonField::Zip, person.zip);
    record.setField(PersonField::Omit, person.omit);
    record.setTimesPicked(person.timesPicked);
    return record;
}

std::vector<PersonRecord> makePeople(const std::vector<Person>& people) {
    std::vector<PersonRecord> records;
    for (const Person& person : people) records.push_back(makePerson(person));
    return records;
}

PersonRecord fullPerson(const std::string& lastName, const std::string& omit) {
    PersonRecord record;
    // Every text field first gets lastName, a dash and its index; LastName and Omit are then set
    // over that.
    for (int field = 0; field < kPersonTextFieldCount; ++field)
        record.setField(static_cast<PersonField>(field), lastName + "-" + std::to_string(field));
    record.setField(PersonField::LastName, lastName);
    record.setField(PersonField::Omit, omit);
    // fullPerson("Adams") has TimesPicked 5, the length of the name.
    record.setTimesPicked(static_cast<std::int32_t>(lastName.size()));
    return record;
}

std::string fullPeople(std::initializer_list<const char*> lastNames) {
    std::vector<PersonRecord> people;
    for (const char* name : lastNames) people.push_back(fullPerson(name));
    return recordBytes(people);
}

std::vector<Person> numberedPeople(int count, const std::string& prefix) {
    std::vector<Person> people;
    for (int i = 1; i <= count; ++i) {
        const std::string name = prefix + std::to_string(i);
        // For count 3 and prefix "P" the codes and last names are P1, P2 and P3; the other fields
        // keep Person's defaults, with Omit "N".
        people.push_back({.code = name, .lastName = name});
    }
    return people;
}

std::string recordBytes(const std::vector<PersonRecord>& people) {
    std::string bytes;
    // Each record adds exactly kPersonRecordSize bytes, so the result's length is the record count
    // times that size.
    for (const PersonRecord& person : people) bytes.append(person.data(), kPersonRecordSize);
    return bytes;
}

namespace {

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

void writePeople(const std::string& path, const std::vector<PersonRecord>& people) {
    writeBytes(path, recordBytes(people));
}

void writePeople(const std::string& path, const std::vector<Person>& people) {
    writePeople(path, makePeople(people));
}

std::vector<PersonRecord> readPeople(const std::string& path) {
    RecordFile file = openPeople(systemFiles(), path, File::Mode::Read);
    std::vector<PersonRecord> people;
    // Record numbers run from 1 to wholeRecords(), both ends included.
    for (std::int64_t n = 1; n <= file.wholeRecords(); ++n) people.push_back(readPerson(file, n));
    return people;
}

void writeHistory(const std::string& path, const std::vector<HistoryRecord>& picks) {
    std::string bytes;
    for (const HistoryRecord& pick : picks) bytes.append(pick.data(), kHistoryRecordSize);
    writeBytes(path, bytes);
}

AppState stateFor(const std::string& path, std::int32_t currentRecord, const PersonRecord& shown) {
    AppState state;
    state.databasePath = path;
    // Called only after databasePath is set, since it works from that path.
    splitDatabasePath(state);
    state.currentRecord = currentRecord;
    state.currentPerson = shown;
    return state;
}

bool failsWhen(AppState& state, int nth, int errorNumber,
               const std::function<void(AppState&)>& command) {
    // The faulty file system wraps the state's current one, so every operation but the failing one
    // still reaches the real files.
    FaultyFileSystem faults(*state.files);
    FileSystem* const before = state.files;
    state.files = &faults;
    faults.failOperation(nth, errorNumber);
    bool failed = false;
    try {
        command(state);
    } catch (const FileError&) {
        // Only a FileError counts: a command that returns normally gives false, even if the
        // faulted operation ran.
        failed = true;
    }
    // The original file system goes back before `faults` is destroyed, whether the command
    // returned or threw a FileError.
    state.files = before;
    return failed;
}

}  // namespace raffolo::testing
