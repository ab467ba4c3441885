// Replays every seed input of the people/history file fuzzer through the
// fuzzer's own check, so the corpus guards the ordinary test run too.

#include <gtest/gtest.h>

#include "fuzzchecks.h"
#include "corpusreplay.h"

namespace raffolo {
namespace {

TEST(FilesCorpusTest, EveryCorpusInputPassesTheFuzzCheck) {
    testing::replayCorpus<fuzzcheck::CheckFailure>("fuzz_files", fuzzcheck::checkFilesInput);
}

}  // namespace
}  // namespace raffolo
