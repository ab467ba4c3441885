/*
 * Builds small people databases for the maintenance tests and an AppState that points at one.
 * writeRecords replaces the file and appends each record in order; stateFor splits the path before
 * setting the current record.
 */
#include "maintenancefixture.h"

#include "store/recordfile.h"

namespace raffolo::testing {

PersonRecord namedPerson(const std::string& lastName, const std::string& code,
                         const std::string& omit) {
    PersonRecord p;
    p.setField(PersonField::LastName, lastName);
    p.setField(PersonField::Code, code);
    p.setField(PersonField::FirstName, "First" + code);
    p.setField(PersonField::Omit, omit);
    // TimesPicked follows the code's length, so an empty code gives 7 and code "12" gives 9.
    p.setTimesPicked(static_cast<std::int32_t>(code.size()) + 7);
    return p;
}

void writeRecords(const std::string& path, const std::vector<PersonRecord>& people) {
    RecordFile file = openPeople(systemFiles(), path, File::Mode::Replace);
    for (const PersonRecord& p : people) file.append(p.data());
    file.close();
}

AppState stateFor(const std::string& path, std::int32_t currentRecord) {
    AppState state;
    state.databasePath = path;
    splitDatabasePath(state);
    state.currentRecord = currentRecord;
    return state;
}

}  // namespace raffolo::testing
