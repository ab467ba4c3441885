/*
 * Writes, hashes and reads back a draw's roster, which is the byte stream readDigestInput produces
 * from a database's first records. rosterDigest hashes that stream and counts its bytes.
 * keepRoster reads the database a second time as it copies it to a temporary file, then checks the
 * copy's hash and size against that digest before committing it under a name built from the
 * digest. readRoster maps a kept file, compares its SHA-256 with the expected hex and splits it
 * into record pieces, whose start offsets Roster indexes.
 */
#include "pick/roster.h"

#include "files/fileerror.h"
#include "files/tempname.h"
#include "files/wholefilereplace.h"
#include "pick/drawjournal.h"
#include "records/programfiles.h"

namespace raffolo {

namespace {

// What a roster that cannot be kept means for the pick.
constexpr const char* kWhyKept =
    " A draw keeps this roster of what it is drawn from beside the draw log, so that it can "
    "still be checked after the database changes; nothing has been drawn.";

// True when `path` holds a file of `size` bytes: a roster kept before (a
// rename put it there whole).
bool alreadyKept(FileSystem& files, const std::string& path, std::uint64_t size) {
    try {
        // Only the size is compared, because the name already carries the digest and a roster
        // reaches its name only through a rename of a whole file.
        return files.fileExists(path) && files.open(path, File::Mode::Read).size() == size;
    } catch (const FileError&) {
        return false;  // written afresh, or the write says what is wrong
    }
}

constexpr std::size_t kLengthBytes = 4;

// Reads 4 bytes as an unsigned length, most significant first: bytes 00 00 01 02 give 258.
std::uint32_t lengthAt(const char* at) {
    std::uint32_t length = 0;
    for (std::size_t i = 0; i < kLengthBytes; ++i)
        length = (length << 8) | static_cast<unsigned char>(at[i]);
    return length;
}

}  // namespace

RosterDigest rosterDigest(const File& database, std::int64_t total) {
    Sha256 hash;
    RosterDigest result;
    readDigestInput(database, total, [&](std::string_view pieces) {
        hash.update(pieces);
        result.size += pieces.size();
    });
    result.digest = hash.finish();
    return result;
}

void keepRoster(FileSystem& files, const std::string& logPath, const File& database,
                std::int64_t total, const RosterDigest& digest) {
    const std::string path = files.absolutePath(rosterFilePath(logPath, toHex(digest.digest)));
    // One roster serves every draw of the same digest, so sealing an unchanged database a second
    // time writes nothing.
    if (alreadyKept(files, path, digest.size)) return;

    try {
        WholeFileReplacement roster(files, path, processTempPath(path));
        // Names and places: no more open to others than the database.
        try {
            roster.temp().takeAccessOf(database.path());
        } catch (const FileError& error) {
            throw roster.named(error);
        }
        // Read again as it is copied: what goes under the name must be what
        // the digest was taken of.
        Sha256 copied;
        std::uint64_t at = 0;
        try {
            readDigestInput(database, total, [&](std::string_view pieces) {
                copied.update(pieces);
                roster.temp().writeAt(at, pieces.data(), pieces.size());
                at += pieces.size();
            });
        } catch (const FileError& error) {
            throw roster.named(error);
        }
        // A hash or size mismatch means the bytes copied are not those digested earlier, so
        // nothing is committed under the digest's name.
        if (copied.finish() != digest.digest || at != digest.size)
            throw FileError("read", database.path(),
                            "It was changed by another program while the draw was being sealed");
        // commit() returns a late failure instead of throwing; it is rethrown here so that the
        // handler below can append kWhyKept.
        if (std::optional<FileError> late = roster.commit()) throw *late;
    } catch (const FileError& error) {
        // Errors about the database itself pass through unchanged; only failures on the roster
        // file get the explanation appended.
        if (error.path() == database.path()) throw;
        throw FileError(error.operation(), error.path(), error.reason() + "." + kWhyKept);
    }
}

bool Roster::omitted(std::int64_t n) const {
    // n must be from 1 to total(), since starts_ is indexed with n-1; the first byte of each piece
    // is its Omit mark.
    return view_.data()[starts_[static_cast<std::size_t>(n - 1)]] == 'Y';
}

std::string_view Roster::line(std::int64_t n) const {
    const char* piece = view_.data() + starts_[static_cast<std::size_t>(n - 1)];
    // The line begins after the Omit byte and the 4 length bytes, and its length is read from the
    // bytes just after the Omit byte.
    return {piece + 1 + kLengthBytes, lengthAt(piece + 1)};
}

RosterRead readRoster(FileSystem& files, const std::string& path, std::string_view digest) {
    File file = files.open(path, File::Mode::Read);
    FileView view = FileView::map(file, true);
    view.checkWhole(file);
    RosterRead read;
    // The whole file is hashed before it is parsed, so a file whose hash does not match is never
    // split into records.
    if (toHex(sha256(std::string_view(view.data(), view.size()))) != digest) {
        read.problem = "the roster " + path + " kept with it does not hash to its name: it has "
                       "been changed, and is not used";
        return read;
    }
    std::vector<std::uint64_t> starts;
    // An empty file that hashes to the digest yields a roster with no records.
    for (std::uint64_t at = 0; at < view.size();) {
        // Each piece needs a 5-byte header and then as many bytes as its length says. The bound
        // subtracts from the bytes left so that it cannot overflow: with 10 bytes left and a
        // length of 6, only 5 remain after the header, so the file is reported as damaged.
        if (view.size() - at < 1 + kLengthBytes ||
            lengthAt(view.data() + at + 1) > view.size() - at - 1 - kLengthBytes) {
            read.problem = "the roster " + path + " kept with it is damaged: it ends inside a record";
            return read;
        }
        starts.push_back(at);
        at += 1 + kLengthBytes + lengthAt(view.data() + at + 1);
    }
    read.roster.emplace(std::move(view), std::move(starts));
    return read;
}

}  // namespace raffolo
