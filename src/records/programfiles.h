#pragma once
// The files the program keeps or writes in the folder it works in and
// beside the database, and the one check that none of them is taken for a
// database, a file to import or a file to export to. Bare names resolve
// against the working directory. A new kind of file the program keeps goes
// in this list and in refuseProgramFile().

#include <string>
#include <string_view>

#include "files/filesystem.h"

namespace raffolo {

inline constexpr const char* kDefaultDatabaseName = "people2.dat";
inline constexpr const char* kHistoryFileName = "history.dat";
inline constexpr const char* kResultsReportName = "results.txt";
inline constexpr const char* kListingReportName = "listing.txt";
// The draw log, beside the history (pick/drawlog.h).
inline constexpr const char* kDrawLogName = "draws.log";

// The files that hold a draw's secret seed until the draw is run: beside
// the log, named "<kind>-<first 16 hex digits of the seed's commitment>.key",
// holding one header line starting "Raffolo " and the seed as 64 hex digits
// (and, from a run that could not write its end entry, its outcome and
// count picked).
inline constexpr std::string_view kKeyFileSuffix = ".key";
inline constexpr std::string_view kKeyHeaderStart = "Raffolo ";
inline constexpr std::string_view kSealKeyKind = "seal";
// A run's seed, kept until its end entry is in the log.
inline constexpr std::string_view kRunKeyKind = "run";
// The key file of `kind` for `commitment` (hex), beside the log at `logPath`.
std::string keyFilePath(const std::string& logPath, std::string_view kind,
                        std::string_view commitment);

// The roster a draw was drawn from, kept beside the log once per distinct
// database digest (pick/roster.h): "roster-<the digest's 64 hex digits>.bin".
inline constexpr std::string_view kRosterPrefix = "roster-";
inline constexpr std::string_view kRosterSuffix = ".bin";
// The roster of the digest `digest` (64 lowercase hex digits), beside the
// log at `logPath`.
std::string rosterFilePath(const std::string& logPath, std::string_view digest);
// True when `name` is a name rosterFilePath() gives.
bool isRosterFileName(std::string_view name);

// What a chosen file is wanted for.
enum class ProgramFileUse { Database, Import, Export };

// Throws a FileError naming `path` in full and what it is when it is one
// of the program's own files: the history, the draw log and the reports of
// the working folder (by any name or link); a key file, a roster or a
// temporary file, in any folder; or, whatever its name, a file that holds a draw log or a
// key. A missing or unreadable file is left to the command to report.
void refuseProgramFile(FileSystem& files, const std::string& path, ProgramFileUse use);

}  // namespace raffolo
