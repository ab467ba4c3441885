/*
 * Turns short Person descriptions into full PersonRecords and writes or reads whole databases of
 * them. Writing goes straight through std::ofstream; reading goes through RecordFile.
 */
#include "peoplefixture.h"

#include <fstream>

#include "store/recordfile.h"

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
    // Every record gets the same DateEntered, so records differ only in the fields a Person gives.
    record.setField(PersonField::DateEntered, "01-02-2000");
    record.setTimesPicked(person.timesPicked);
    return record;
}

void writePeople(const std::string& path, const std::vector<Person>& people) {
    // Binary mode keeps the record bytes untranslated, and trunc replaces any earlier database.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const Person& person : people) out.write(makePerson(person).data(), kPersonRecordSize);
}

std::vector<PersonRecord> readPeople(const std::string& path) {
    RecordFile file = openPeople(systemFiles(), path, File::Mode::Read);
    std::vector<PersonRecord> people;
    // Records are numbered from 1, and only whole ones are read, so a trailing part-record is left
    // out.
    for (std::int64_t n = 1; n <= file.wholeRecords(); ++n) people.push_back(readPerson(file, n));
    return people;
}

}  // namespace raffolo::testing
