#pragma once
// The property checks the fuzz targets run on every input, shared with the
// tests that replay their seed corpora. Each runs the commands over one input
// with its files in `folder` of `fs`, and throws CheckFailure when a property
// does not hold; a FileError is a refusal, never a finding.

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "checkfailure.h"
#include "files/filesystem.h"

namespace raffolo::fuzzcheck {

// Any bytes as a people file and a history file, with the commands to run
// and their arguments in a few bytes before them (filescheck.cpp): the
// reading commands show every whole record and change nothing, the rewrites
// keep every whole record they were not asked to change.
void checkFilesInput(const std::uint8_t* data, std::size_t size, FileSystem& fs,
                     const std::filesystem::path& folder);

// The first byte picks the fields, the rest is an exchange file
// (exchangecheck.cpp): the reader ends, the import appends exactly the
// people the reader sees or nothing, and an export read back gives them
// again.
void checkExchangeInput(const std::uint8_t* data, std::size_t size, FileSystem& fs,
                        const std::filesystem::path& folder);

// True when `value` would not read back alone from an exchange file: a quote
// followed, after any spaces, by a comma or a line end would close it early,
// and a line end cannot stand inside a quoted value.
bool cannotReadBack(std::string_view value);

}  // namespace raffolo::fuzzcheck
