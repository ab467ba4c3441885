// Replays every input of the import fuzzer's corpus through the fuzzer's own
// check, so the corpus guards the ordinary test run too.

#include <gtest/gtest.h>

#include "fuzzchecks.h"
#include "corpusreplay.h"

namespace raffolo {
namespace {

TEST(ExchangeCorpusTest, EveryCorpusInputPassesTheFuzzCheck) {
    testing::replayCorpus<fuzzcheck::CheckFailure>("fuzz_import", fuzzcheck::checkExchangeInput);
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
