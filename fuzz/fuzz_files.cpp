// libFuzzer target: takes any bytes as a people file and a history file (a
// few bytes before them choose the commands and their arguments) and runs
// the reading and rewriting commands over them, checking that none crashes,
// hangs or reads outside the file, and that each rewrite keeps every whole
// record it was not asked to change (checks/filescheck.cpp). The files are held in
// memory (scratch.h).

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "fuzzchecks.h"
#include "scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const raffolo::fuzzcheck::Scratch& where = raffolo::fuzzcheck::scratch();
        raffolo::fuzzcheck::checkFilesInput(data, size, where.files, where.folder);
    } catch (const raffolo::fuzzcheck::CheckFailure& failure) {
        std::fprintf(stderr, "check failed: %s\n", failure.what());
        std::abort();
    } catch (const std::exception& error) {
        // A FileError is handled in the check; anything else is a finding.
        std::fprintf(stderr, "unexpected exception: %s\n", error.what());
        std::abort();
    }
    return 0;
}
