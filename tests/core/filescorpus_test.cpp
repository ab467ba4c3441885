// Replays every seed input of the people/history file fuzzer through the
// fuzzer's own check, so the corpus guards the ordinary test run too.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "../../fuzz/filescheck.h"
#include "tempfolder.h"

namespace raffolo {
namespace {

TEST(FilesCorpusTest, EveryCorpusInputPassesTheFuzzCheck) {
    const std::filesystem::path corpus = std::filesystem::path(RAFFOLO_FUZZ_CORPUS) / "fuzz_files";
    ASSERT_TRUE(std::filesystem::is_directory(corpus)) << corpus;
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        testing::TempFolder folder;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        try {
            fuzzcheck::checkFilesInput(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                       bytes.size(), folder.path());
        } catch (const fuzzcheck::CheckFailure& failure) {
            ADD_FAILURE() << entry.path().filename() << ": " << failure.what();
        }
        ++replayed;
    }
    EXPECT_GT(replayed, 0);
}

}  // namespace
}  // namespace raffolo
