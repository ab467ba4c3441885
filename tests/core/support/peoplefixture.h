#pragma once
// People databases for the core tests: a person built from a few fields (or
// one whose every field tells it apart), a database of them or of N numbered
// people written straight to a file and read back whole, a history written
// the same way, and the AppState a command starts from.

#include <cstdint>
#include <initializer_list>
#include <functional>
#include <string>
#include <vector>

#include "commands/appstate.h"
#include "records/historyrecord.h"
#include "records/personrecord.h"

namespace raffolo::testing {

// The fields a test names; every other one is blank, TimesPicked 0.
struct Person {
    std::string code = "";
    std::string lastName = "";
    std::string firstName = "";
    std::string city = "";
    std::string state = "";
    std::string zip = "";
    std::string omit = "N";
    std::int32_t timesPicked = 0;
};

PersonRecord makePerson(const Person& person);
std::vector<PersonRecord> makePeople(const std::vector<Person>& people);

// A person whose every text field tells it from the others ("Adams-0",
// "Adams-2", ...; LastName `lastName` itself), with TimesPicked the name's
// length, so that a record half of one person and half of another shows.
PersonRecord fullPerson(const std::string& lastName, const std::string& omit = "N");

// The bytes of a database of fullPerson()s of `lastNames`, in order.
std::string fullPeople(std::initializer_list<const char*> lastNames);

// `count` people numbered from 1, Code and LastName `prefix` and the number.
std::vector<Person> numberedPeople(int count, const std::string& prefix = "P");

// The bytes of a database holding `people`, in order.
std::string recordBytes(const std::vector<PersonRecord>& people);

// Writes `people` as the database at `path`, replacing it.
void writePeople(const std::string& path, const std::vector<PersonRecord>& people);
void writePeople(const std::string& path, const std::vector<Person>& people);

// Every whole record of the database at `path`.
std::vector<PersonRecord> readPeople(const std::string& path);

// Writes `picks` as the history at `path`, replacing it.
void writeHistory(const std::string& path, const std::vector<HistoryRecord>& picks);

// An AppState whose current database is `path`, as the source window sets
// it, at record `currentRecord` with `shown` in the boxes.
AppState stateFor(const std::string& path, std::int32_t currentRecord = 1,
                  const PersonRecord& shown = PersonRecord());

// Runs `command` on `state` with its file operation number `nth` failing
// with `errorNumber`; true when the command reported it as a FileError.
bool failsWhen(AppState& state, int nth, int errorNumber,
               const std::function<void(AppState&)>& command);

}  // namespace raffolo::testing
