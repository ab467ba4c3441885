#include "store/tempname.h"

#include "store/file.h"

namespace raffolo {

std::string tempPathBeside(const std::string& databasePath, const std::string& name) {
    const auto slash = databasePath.find_last_of('/');
    const std::string baseName =
        slash == std::string::npos ? databasePath : databasePath.substr(slash + 1);
    const std::string folder = slash == std::string::npos ? std::string() : folderOf(databasePath);
    return joinPath(folder, baseName == name ? name + ".new" : name);
}

}  // namespace raffolo
