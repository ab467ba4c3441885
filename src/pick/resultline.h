#pragma once
// The line that identifies a picked person in the results list: Code at full
// width, then FirstName, LastName, "City," State and Zip, each trimmed.
// Two records with equal lines count as the same person.

#include <string>

#include "records/personrecord.h"

namespace raffolo {

std::string resultLine(const PersonRecord& person);

}  // namespace raffolo
