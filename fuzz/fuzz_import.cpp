// libFuzzer target: feeds bytes to the value reader and the import (the first
// byte picks the fields), checking that nothing crashes or hangs and that
// export followed by import gives back the same people. The files are held
// in memory (scratch.h).

#include <cstdio>
#include <cstdlib>

#include "fuzzchecks.h"
#include "scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const raffolo::fuzzcheck::Scratch& where = raffolo::fuzzcheck::scratch();
        raffolo::fuzzcheck::checkExchangeInput(data, size, where.files, where.folder);
    } catch (const raffolo::fuzzcheck::CheckFailure& failure) {
        std::fprintf(stderr, "check failed: %s\n", failure.what());
        std::abort();
    }
    return 0;
}
