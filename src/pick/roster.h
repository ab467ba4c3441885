#pragma once
// A draw's roster: what it was drawn from, kept beside the draw log so that
// the draw can still be checked after the database changes (a member added,
// Clear Omits, Alphabetize). Its bytes are the database digest's input: for
// each record in order, its Omit byte, its result line's length as 4 bytes
// (most significant first) and the line. SHA-256 of the file is therefore
// the digest its name carries (rosterFilePath(), records/programfiles.h),
// and one roster serves every draw of that digest. It holds no address,
// e-mail, phone or notes: an organiser may publish it instead of the
// database.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "crypto/crypto.h"
#include "files/filesystem.h"
#include "files/fileview.h"

namespace raffolo {

// The digest of the first `total` records of a database and the size of
// its input: of their roster.
struct RosterDigest {
    Digest digest{};
    std::uint64_t size = 0;
};
RosterDigest rosterDigest(const File& database, std::int64_t total);

// Keeps the roster of the first `total` records of `database`, whose digest
// is `digest`, beside the log at `logPath`, unless a file of its name and
// size is there already. A new roster, with the database's permissions, is
// written whole under a temporary name, flushed to the disk and renamed into
// place. A roster that cannot be
// kept, and a database that changes while it is copied, are FileErrors; no
// part of a roster is then left under its name.
void keepRoster(FileSystem& files, const std::string& logPath, const File& database,
                std::int64_t total, const RosterDigest& digest);

// A roster read back: the Omit byte and result line of each record.
class Roster {
public:
    Roster(FileView view, std::vector<std::uint64_t> starts)
        : view_(std::move(view)), starts_(std::move(starts)) {}
    std::int64_t total() const { return static_cast<std::int64_t>(starts_.size()); }
    // Record n, from 1.
    bool omitted(std::int64_t n) const;
    std::string_view line(std::int64_t n) const;

private:
    FileView view_;
    std::vector<std::uint64_t> starts_;  // where each record's piece starts
};

// The roster at `path` when its bytes hash to `digest` (hex) and hold
// whole records; otherwise none, and why not in words ending without a
// full stop. Failures to read it are FileErrors.
struct RosterRead {
    std::optional<Roster> roster;
    std::string problem;
};
RosterRead readRoster(FileSystem& files, const std::string& path, std::string_view digest);

}  // namespace raffolo
