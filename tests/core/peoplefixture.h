#pragma once
// Small people databases for tests: one record per person, built from a few
// fields, written straight to a file.

#include <cstdint>
#include <string>
#include <vector>

#include "store/personrecord.h"

namespace raffolo::testing {

struct Person {
    std::string code;
    std::string lastName;
    std::string firstName;
    std::string city = "Dover";
    std::string state = "DE";
    std::string zip = "555";
    std::string omit = "N";
    std::int32_t timesPicked = 0;
};

PersonRecord makePerson(const Person& person);
// Writes `people` as a database at `path`, replacing it.
void writePeople(const std::string& path, const std::vector<Person>& people);
// Every whole record of the database at `path`.
std::vector<PersonRecord> readPeople(const std::string& path);

}  // namespace raffolo::testing
