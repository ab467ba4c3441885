// Replays every input of the import fuzzer's corpus through the fuzzer's own
// check, so the corpus guards the ordinary test run too.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "../../fuzz/exchangecheck.h"
#include "tempfolder.h"

namespace raffolo {
namespace {

std::filesystem::path corpusFolder() {
    return std::filesystem::path(RAFFOLO_FUZZ_CORPUS) / "fuzz_import";
}

TEST(ExchangeCorpusTest, EveryCorpusInputPassesTheFuzzCheck) {
    ASSERT_TRUE(std::filesystem::is_directory(corpusFolder())) << corpusFolder();
    testing::TempFolder folder;
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpusFolder())) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        try {
            fuzzcheck::checkExchangeInput(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                          bytes.size(), folder.path());
        } catch (const fuzzcheck::CheckFailure& failure) {
            ADD_FAILURE() << entry.path().filename() << ": " << failure.what();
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
