#pragma once
// A fresh folder on either file system the commands run on: the platform's
// (a temporary folder on disk) or one in memory. Tests that run on both take
// the backend as their parameter and build and inspect files through here.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/filesystem.h"
#include "testing/memoryfiles.h"
#include "tempfolder.h"

namespace raffolo::testing {

enum class Backend { System, Memory };

class TestFiles {
public:
    explicit TestFiles(Backend backend);

    FileSystem& files() { return *files_; }
    // The folder's path, and the full path of `name` inside it.
    const std::string& folder() const { return folder_; }
    std::string file(const std::string& name) const;

    void write(const std::string& name, const std::string& bytes);
    std::string read(const std::string& name);
    bool exists(const std::string& name);
    std::uint64_t size(const std::string& name);
    // Makes `name` a folder inside the folder.
    void makeFolder(const std::string& name);
    // The folder's entries, by name, with the bytes of each file.
    std::map<std::string, std::string> snapshot() const;

private:
    std::optional<TempFolder> disk_;
    std::unique_ptr<MemoryFiles> memory_;
    std::string folder_;
    FileSystem* files_;
};

// Both backends, for INSTANTIATE_TEST_SUITE_P, and their names.
inline const auto kBothBackends = ::testing::Values(Backend::System, Backend::Memory);

// A test that runs on the platform's file system and on the one in memory
// alike: instantiate it with kBothBackends.
class OnEachBackend : public ::testing::TestWithParam<Backend> {
protected:
    TestFiles folder{GetParam()};
    FileSystem& files = folder.files();
};
std::string backendName(const ::testing::TestParamInfo<Backend>& info);

}  // namespace raffolo::testing
