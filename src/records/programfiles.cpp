/*
 * Recognises the files the program keeps for itself and refuses them when a user picks one as a
 * database, an import source or an export target. refuseProgramFile checks temporary, key and
 * roster names first, then the fixed own files by path, identity or name in the working directory,
 * and last the content of draw logs and key files. The first match throws a FileError worded for
 * the intended use. keyFilePath and rosterFilePath build the names that the name checks recognise.
 */
#include "records/programfiles.h"

#include <algorithm>

#include "files/fileerror.h"
#include "files/tempname.h"

namespace raffolo {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isLower(char c) {
    return c >= 'a' && c <= 'z';
}
bool isLowerHex(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f');
}
bool isKindLetter(char c) {
    return isLower(c) || c == '-';
}

// True when `text` is not empty and every character passes `test`.
bool allOf(std::string_view text, bool (*test)(char)) {
    // Empty text fails, so "x..tmp" is not taken as a temporary name.
    return !text.empty() && std::all_of(text.begin(), text.end(), test);
}

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// A name processTempPath() gives: "<name>.<digits>.tmp".
bool isProcessTempName(std::string_view name) {
    // Example: "people.dat.1234.tmp" leaves stem "people.dat.1234", whose part after the last dot
    // is all digits, so it matches. "a.tmp" has no dot in its stem and does not match.
    if (name.size() <= 4 || !endsWith(name, ".tmp")) return false;
    const std::string_view stem = name.substr(0, name.size() - 4);
    const std::size_t dot = stem.rfind('.');
    return dot != std::string_view::npos && allOf(stem.substr(dot + 1), isDigit);
}

// A name keyFilePath() gives: "<letters>-<16 hex digits>.key".
bool isKeyFileName(std::string_view name) {
    if (!endsWith(name, kKeyFileSuffix)) return false;
    const std::string_view stem = name.substr(0, name.size() - kKeyFileSuffix.size());
    const std::size_t dash = stem.rfind('-');
    // The part before the last dash must be non-empty lowercase letters, and the part after it
    // exactly 16 lowercase hex digits, as keyFilePath takes 16 characters of the commitment.
    return dash != std::string_view::npos && allOf(stem.substr(0, dash), isLower) &&
           stem.size() - dash - 1 == 16 && allOf(stem.substr(dash + 1), isLowerHex);
}

// A draw log: its first line "draw <number> <kind>", its last its first
// entry's chain (or a later one's), "chain <64 hex digits>".
bool isDrawLogText(std::string_view head, std::string_view tail) {
    const std::size_t end = head.find('\n');
    if (end == std::string_view::npos || head.substr(0, 5) != "draw ") return false;
    const std::string_view line = head.substr(5, end - 5);
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos || !allOf(line.substr(0, space), isDigit) ||
        !allOf(line.substr(space + 1), isKindLetter))
        return false;
    constexpr std::string_view kChain = "\nchain ";
    // The tail must be exactly "\nchain ", 64 hex digits and a final newline: 7 + 64 + 1 = 72
    // bytes, which is kChainLineBytes.
    return tail.size() == kChain.size() + 65 && tail.substr(0, kChain.size()) == kChain &&
           tail.back() == '\n' && allOf(tail.substr(kChain.size(), 64), isLowerHex);
}

// A key file whole: its header line, the seed in hex, then nothing but
// what a run that could not write its end entry adds ("outcome ...",
// "picked ...").
bool isKeyFileText(std::string_view text) {
    if (text.substr(0, kKeyHeaderStart.size()) != kKeyHeaderStart) return false;
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return false;
    const std::string_view seed = text.substr(end + 1);
    // The seed line must be exactly 64 lowercase hex digits followed by a newline.
    if (seed.size() < 65 || seed[64] != '\n' || !allOf(seed.substr(0, 64), isLowerHex))
        return false;
    std::string_view rest = seed.substr(65);
    while (!rest.empty()) {
        const std::size_t lineEnd = rest.find('\n');
        // Every further line must end with a newline and begin "outcome " or "picked ".
        if (lineEnd == std::string_view::npos) return false;
        const std::string_view line = rest.substr(0, lineEnd);
        if (line.substr(0, 8) != "outcome " && line.substr(0, 7) != "picked ") return false;
        rest.remove_prefix(lineEnd + 1);
    }
    return true;
}

constexpr std::size_t kLongestKeyFile = 512;
constexpr std::size_t kChainLineBytes = 72;  // with the line feed before it

// Up to `size` bytes of `file` at `offset`.
std::string bytesAt(const File& file, std::uint64_t offset, std::size_t size) {
    std::string bytes(size, '\0');
    std::size_t got = 0;
    // readSomeAt may return fewer bytes than asked, so it is called again until the size is
    // reached or it returns 0 at the end of the file.
    while (got < size) {
        const std::size_t more = file.readSomeAt(offset + got, bytes.data() + got, size - got);
        if (more == 0) break;
        got += more;
    }
    bytes.resize(got);
    return bytes;
}

// What the file at `path` shows itself to be by its first and last bytes
// (a key file is read whole); empty when nothing, or when it cannot be read.
std::string ownKindByContent(FileSystem& files, const std::string& path) {
    std::string head, tail;
    try {
        if (!files.fileExists(path)) return {};
        File file = files.open(path, File::Mode::Read);
        const std::uint64_t size = file.size();
        // Reads up to one byte more than kLongestKeyFile.
        head = bytesAt(file, 0, kLongestKeyFile + 1);
        // A file shorter than one chain line keeps an empty tail, so it cannot pass as a draw log.
        if (size >= kChainLineBytes) tail = bytesAt(file, size - kChainLineBytes, kChainLineBytes);
    } catch (const FileError&) {
        // A file that cannot be read is not refused for its content.
        return {};
    }
    if (isDrawLogText(head, tail)) return "It holds a draw log";
    if (isKeyFileText(head)) return "It holds the key of a draw";
    return {};
}

std::string refusal(const std::string& what, ProgramFileUse use) {
    switch (use) {
        case ProgramFileUse::Database:
            return what + ", so it cannot serve as a database. Choose another file";
        case ProgramFileUse::Import:
            return what + "; choose another file to import";
        case ProgramFileUse::Export:
            break;
    }
    // Export, and any value not handled in the switch, falls through to the export wording.
    return what + "; choose another file for the export";
}

const char* operationFor(ProgramFileUse use) {
    switch (use) {
        case ProgramFileUse::Database:
            return "open";
        case ProgramFileUse::Import:
            return "read";
        case ProgramFileUse::Export:
            break;
    }
    return "write";
}

}  // namespace

std::string keyFilePath(const std::string& logPath, std::string_view kind,
                        std::string_view commitment) {
    return joinPath(folderOf(logPath), std::string(kind) + "-" +
                                           std::string(commitment.substr(0, 16)) +
                                           std::string(kKeyFileSuffix));
}

std::string rosterFilePath(const std::string& logPath, std::string_view digest) {
    return joinPath(folderOf(logPath),
                    std::string(kRosterPrefix) + std::string(digest) + std::string(kRosterSuffix));
}

bool isRosterFileName(std::string_view name) {
    if (name.size() != kRosterPrefix.size() + 64 + kRosterSuffix.size() ||
        name.substr(0, kRosterPrefix.size()) != kRosterPrefix || !endsWith(name, kRosterSuffix))
        return false;
    return allOf(name.substr(kRosterPrefix.size(), 64), isLowerHex);
}

void refuseProgramFile(FileSystem& files, const std::string& path, ProgramFileUse use) {
    const std::string name = fileNameOf(path);
    const std::string full = files.absolutePath(path);
    const auto refuse = [&](const std::string& what) {
        throw FileError(operationFor(use), full, refusal(what, use));
    };
    // Name checks come first. They need no file to exist and no read.
    if (name == kDeleteTempName || name == kSortTempName || isProcessTempName(name))
        refuse(
            "It is a name Raffolo gives its temporary files, which it removes or replaces while "
            "it works");
    if (isKeyFileName(name))
        refuse("It is a name Raffolo gives the key a draw waits with until it is run");
    if (isRosterFileName(name))
        refuse("It is a name Raffolo gives the roster it keeps beside its draw log, what a draw "
               "was drawn from");
    struct OwnFile {
        const char* name;
        const char* what;
    };
    static constexpr OwnFile kOwnFiles[] = {
        {kHistoryFileName, "It is the pick history, where every pick is added"},
        {kResultsReportName, "It is the report Print Results and Print write, each time anew"},
        {kListingReportName, "It is the report Print Listing writes, each time anew"},
        {kDrawLogName, "It is the draw log, which every draw is checked against"},
    };
    for (const OwnFile& own : kOwnFiles) {
        // A match is the same absolute path, the same file by identity, or the same bare name in a
        // folder that is the working directory.
        const bool same =
            full == files.absolutePath(own.name) || files.sameFile(path, own.name) ||
            (name == own.name && files.sameFile(folderOf(full), files.workingDirectory()));
        if (same) refuse(own.what);
    }
    // The content check runs last, and only when no name matched.
    const std::string kind = ownKindByContent(files, path);
    if (!kind.empty()) refuse(kind + ", which Raffolo keeps for its draws");
}

}  // namespace raffolo
