/*
 * Names a temporary file in the same folder as the database file.
 */
#include "store/tempname.h"

#include "store/file.h"

namespace raffolo {

std::string tempPathBeside(const std::string& databasePath, const std::string& name) {
    const std::string baseName = fileNameOf(databasePath);
    const std::string folder =
        baseName.size() == databasePath.size() ? std::string() : folderOf(databasePath);
    // A name equal to the database's own gets ".new", so data.db gives data.db.new and the
    // temporary never is the database.
    return joinPath(folder, baseName == name ? name + ".new" : name);
}

}  // namespace raffolo
