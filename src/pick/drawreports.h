#pragma once
// The two papers of a draw, in plain words, as lines without line ends: the
// notice of a draw sealed in advance (before it runs: what it will draw,
// from what, its fingerprint) and the certificate of a draw made (after:
// the people drawn first, then what an auditor needs to check it).

#include <cstdint>
#include <string>
#include <vector>

#include "files/filesystem.h"
#include "pick/sealeddraw.h"

namespace raffolo {

// The notice of `sealed`, a draw of the log at `logPath` waiting for its
// public value.
std::vector<std::string> sealNotice(const SealedDraw& sealed, const std::string& logPath);

// The certificate of draw `draw` of the log at `logPath`, with the check's
// verdict `verdict`.
std::vector<std::string> drawCertificate(FileSystem& files, const std::string& logPath,
                                         std::int64_t draw, const std::string& verdict);

}  // namespace raffolo
