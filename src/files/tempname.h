#pragma once
// Names of the temporary record files the whole-file rewrites build beside
// the database.

#include <string>

namespace raffolo {

inline constexpr const char* kDeleteTempName = "temp2.dat";
inline constexpr const char* kSortTempName = "tempdb.dat";

// `name` in the folder of `databasePath`; when the database itself carries
// that name, ".new" is added so the temporary file never is the database.
std::string tempPathBeside(const std::string& databasePath, const std::string& name);

// `path` with this process's number and ".tmp" added: a temporary beside a
// file that no other copy of the program builds at the same time.
std::string processTempPath(const std::string& path);

// This process's number (file_posix.cpp, file_windows.cpp).
unsigned long currentProcessId();

}  // namespace raffolo
