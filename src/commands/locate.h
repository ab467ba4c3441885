#pragma once
// Locate: finding people by the beginning of "LastName,FirstName", the
// fixed-width result items, and choosing one record for editing.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "commands/appstate.h"

namespace raffolo {

// LastName, ", ", FirstName, " - ", City at full width, " - ", then the
// record number in signed form (a space, then the digits): 85 characters for
// a one-digit number.
std::string locateItem(const PersonRecord& person, std::int64_t recordNumber);

// True when the match text of the person record at `record` (trimmed
// LastName, a comma, trimmed FirstName: "Lee,Ann") begins with `search`;
// the text itself is never built.
bool matchesPrefix(const char* record, std::string_view search);

// The result items of every whole record of `databasePath` whose match text
// begins with the trimmed `searchText` (matchesPrefix) (case-sensitive; all records when it
// is blank), in record order. The file is created empty when missing.
// `lastRead` ends holding the last record of the file.
std::vector<std::string> searchPeople(FileSystem& files, const std::string& databasePath,
                                      std::string_view searchText, PersonRecord& lastRead);

// The record number an item names: the numeric value of the text after its
// last space (the whole trimmed text when it has none), rounded.
std::int32_t recordNumberOfItem(std::string_view item);

// Edit mode for record `n`: reads it into currentPerson, then sets
// currentRecord to n and editMode. A record that is not in the file is a FileError and
// changes nothing.
void chooseForEditing(AppState& state, std::int32_t n);

}  // namespace raffolo
