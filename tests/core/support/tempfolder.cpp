/*
 * Creates a uniquely named folder in the system temporary directory and removes it with all its
 * contents on destruction. Whole files are written and read in it as raw bytes. WorkingFolder
 * switches the process's working directory for its own lifetime.
 */
#include "tempfolder.h"

#include <fstream>
#include <random>
#include <sstream>

namespace raffolo::testing {

TempFolder::TempFolder() {
    std::random_device entropy;
    const auto base = std::filesystem::temp_directory_path();
    // create_directory returns false when the name is taken, so a clash draws another random
    // number and tries again.
    do {
        path_ = base / ("raffolo-test-" + std::to_string(entropy()));
    } while (!std::filesystem::create_directory(path_));
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // Owner permissions go back on first, so a test that locked the folder cannot block
    // remove_all; errors are ignored because nothing may throw here.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

void TempFolder::write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempFolder::read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::uintmax_t TempFolder::size(const std::string& name) const {
    return std::filesystem::file_size(path_ / name);
}

bool TempFolder::exists(const std::string& name) const {
    return std::filesystem::exists(path_ / name);
}

WorkingFolder::WorkingFolder(const std::filesystem::path& folder)
    : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
}

WorkingFolder::~WorkingFolder() {
    std::filesystem::current_path(previous_);
}

}  // namespace raffolo::testing
