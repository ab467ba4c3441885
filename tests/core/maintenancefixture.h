#pragma once
// Small people databases for the maintenance tests: build one from last
// names (readPeople of peoplefixture.h reads one back).

#include <string>
#include <vector>

#include "peoplefixture.h"
#include "store/appstate.h"
#include "store/personrecord.h"

namespace raffolo::testing {

// A person whose LastName is `lastName` and whose Code tells it apart.
PersonRecord namedPerson(const std::string& lastName, const std::string& code = "",
                         const std::string& omit = "N");

// Writes `people` as a database at `path`.
void writeRecords(const std::string& path, const std::vector<PersonRecord>& people);

// An AppState whose current database is `path`, as the source window sets it.
AppState stateFor(const std::string& path, std::int32_t currentRecord = 1);

}  // namespace raffolo::testing
