#pragma once
// The names of the files the program keeps in the folder it works in. Bare
// names: they resolve against the working directory.

namespace raffolo {

inline constexpr const char* kDefaultDatabaseName = "people2.dat";
inline constexpr const char* kHistoryFileName = "history.dat";
inline constexpr const char* kResultsReportName = "results.txt";
inline constexpr const char* kListingReportName = "listing.txt";

}  // namespace raffolo
