#pragma once
// The listing report: one 109-character line per record of a people
// database (Code, LastName, FirstName, City, State, Zip at full width).

#include <cstdint>
#include <string>

#include "files/filesystem.h"
#include "records/personrecord.h"
#include "records/programfiles.h"

namespace raffolo {

inline constexpr const char* kListingTitle = "Raffolo 2.00 Complete Database Listing";
inline constexpr std::size_t kListingLineWidth = 109;

// The listing line of `person`.
std::string listingLine(const PersonRecord& person);

// Creates or replaces `reportPath` with the listing of every whole record of
// `databasePath`, in record order; a `reportPath` that names the database
// itself is refused (FileError) and left as it is. `current` is left holding the last record
// listed. Returns the number of records listed.
std::int64_t writeListingReport(FileSystem& files, const std::string& reportPath,
                                const std::string& databasePath, PersonRecord& current);

}  // namespace raffolo
