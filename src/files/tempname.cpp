/*
 * Builds temporary paths: one beside the database, with ".new" added on a name clash, and one with
 * the process number added, e.g. "db.dat.1234.tmp".
 */
#include "files/tempname.h"

#include "files/file.h"

namespace raffolo {

std::string tempPathBeside(const std::string& databasePath, const std::string& name) {
    const std::string baseName = fileNameOf(databasePath);
    const std::string folder =
        baseName.size() == databasePath.size() ? std::string() : folderOf(databasePath);
    return joinPath(folder, baseName == name ? name + ".new" : name);
}

std::string processTempPath(const std::string& path) {
    return path + "." + std::to_string(currentProcessId()) + ".tmp";
}

}  // namespace raffolo
