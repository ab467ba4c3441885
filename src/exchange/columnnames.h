#pragma once
// A first line of column names, as a spreadsheet writes at the top of its
// export: reading that line, and telling whether its values name the
// exchange fields.

#include <optional>
#include <string>
#include <vector>

#include "files/filesystem.h"

namespace raffolo {

// The most values of a first line looked at.
inline constexpr std::size_t kMostColumnNames = 64;

// The values of the first line of `exchangePath` that holds any, in the file
// code page (at most kMostColumnNames); nothing when the file cannot be read
// or holds no value.
std::optional<std::vector<std::string>> readFirstLine(FileSystem& files,
                                                      const std::string& exchangePath);

// True when `values` read as column names: at least half of them, and at
// least one, name an exchange field (its caption or field name, letter case,
// spaces and punctuation aside: "Last Name", "LASTNAME", "last_name", and
// "E-mail" for Email, "Zip Code" for Zip, "Member No" for Code).
bool namesFields(const std::vector<std::string>& values);

}  // namespace raffolo
