// Replays every input of the import fuzzer's corpus through the fuzzer's own
// check, so the corpus guards the ordinary test run too.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "../../fuzz/exchangecheck.h"
#include "store/memoryfiles.h"
#include "tempfolder.h"

namespace raffolo {
namespace {

std::filesystem::path corpusFolder() {
    return std::filesystem::path(RAFFOLO_FUZZ_CORPUS) / "fuzz_import";
}

// On the system's files, as the program runs, and in memory, as the fuzzer does.
TEST(ExchangeCorpusTest, EveryCorpusInputPassesTheFuzzCheck) {
    ASSERT_TRUE(std::filesystem::is_directory(corpusFolder())) << corpusFolder();
    testing::TempFolder folder;
    MemoryFiles memory;
    const std::pair<FileSystem*, std::filesystem::path> backends[] = {
        {&systemFiles(), folder.path()}, {&memory, "/corpus"}};
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpusFolder())) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        for (const auto& [files, where] : backends) {
            try {
                fuzzcheck::checkExchangeInput(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                              bytes.size(), *files, where);
            } catch (const fuzzcheck::CheckFailure& failure) {
                ADD_FAILURE() << entry.path().filename() << " in " << where << ": "
                              << failure.what();
            }
        }
        ++replayed;
    }
    EXPECT_GT(replayed, 0);
}

TEST(ExchangeCorpusTest, ValuesThatWouldCloseEarlyAreRecognised) {
    EXPECT_TRUE(fuzzcheck::cannotReadBack("a\",b"));
    EXPECT_TRUE(fuzzcheck::cannotReadBack("a\"  \r"));
    EXPECT_FALSE(fuzzcheck::cannotReadBack("Robert \"Bob\""));
    EXPECT_FALSE(fuzzcheck::cannotReadBack("a\" b,"));
    EXPECT_TRUE(fuzzcheck::cannotReadBack("two\nlines"));
}

}  // namespace
}  // namespace raffolo
