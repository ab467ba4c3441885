#include "pick/drawlog.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <optional>

#include "crypto/crypto.h"
#include "files/fileerror.h"
#include "text/codepage.h"

namespace raffolo {

namespace {

constexpr std::string_view kChainKey = "chain ";
constexpr std::string_view kBegunKey = "draws-begun ";
const std::string kFirstChain(64, '0');

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

std::int64_t parseNumber(std::string_view text) {
    std::int64_t value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return -1;
    return value;
}

// "chain " and 64 lowercase hex digits.
bool isChainLine(std::string_view line) {
    if (!startsWith(line, kChainKey) || line.size() != kChainKey.size() + 64) return false;
    return std::all_of(line.begin() + kChainKey.size(), line.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The end of the last whole entry of a log `size` bytes long (a chain line
// and its line feed), its chain and its draws-begun; reads back from the end
// as far as it needs.
struct Tail {
    std::uint64_t end = 0;
    std::string chain = kFirstChain;
    std::int64_t begun = 0;
};

Tail findTail(const File& log, std::uint64_t size) {
    Tail tail;
    constexpr std::uint64_t kPiece = 1 << 16;
    std::string text;  // the log's bytes from `from` to `size`
    std::uint64_t from = size;
    while (from > 0) {
        const std::uint64_t start = from > kPiece ? from - kPiece : 0;
        std::string piece(static_cast<std::size_t>(from - start), '\0');
        log.readAt(start, piece.data(), piece.size());
        text.insert(0, piece);
        from = start;
        // The last chain line that ends with a line feed and starts a line.
        std::size_t searchEnd = text.size();
        while (searchEnd > 0) {
            const std::size_t at = text.rfind(kChainKey, searchEnd - 1);
            if (at == std::string::npos) break;
            searchEnd = at;
            if (at == 0 && from > 0) break;  // the line may start earlier: read more
            if (at > 0 && text[at - 1] != '\n') continue;
            const std::size_t lineEnd = text.find('\n', at);
            if (lineEnd == std::string::npos) continue;
            const std::string_view line(text.data() + at, lineEnd - at);
            if (!isChainLine(line)) continue;
            // draws-begun is the line before it.
            const std::size_t begunStart = at >= 2 ? text.rfind('\n', at - 2) : std::string::npos;
            if (begunStart == std::string::npos && from > 0) break;
            const std::size_t lineStart = begunStart == std::string::npos ? 0 : begunStart + 1;
            const std::string_view begunLine(text.data() + lineStart, at - 1 - lineStart);
            if (!startsWith(begunLine, kBegunKey)) continue;
            tail.end = from + lineEnd + 1;
            tail.chain = std::string(line.substr(kChainKey.size()));
            tail.begun = std::max<std::int64_t>(0, parseNumber(begunLine.substr(kBegunKey.size())));
            return tail;
        }
    }
    return tail;
}

}  // namespace

std::string DrawLogEntry::value(std::string_view key) const {
    for (const std::string& line : lines)
        if (line.size() > key.size() && startsWith(line, key) && line[key.size()] == ' ')
            return line.substr(key.size() + 1);
    return {};
}

std::string chainOf(std::string_view previousChain, std::string_view entryText) {
    Sha256 hash;
    hash.update(previousChain);
    hash.update("\n");
    hash.update(entryText);
    return toHex(hash.finish());
}

std::string logText(std::string_view text) {
    std::string plain;
    plain.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte == '\\' || byte == 127) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            plain += escaped;
        } else {
            plain += c;
        }
    }
    return cp1252ToUtf8(plain);
}

namespace {

// The entries of `text`, a log or its end from the start of an entry on.
DrawLogContents parseEntries(const std::string& text) {
    DrawLogContents contents;
    std::string previousChain = kFirstChain;
    std::size_t at = 0;
    std::int64_t lineNumber = 1;
    while (at < text.size()) {
        // One entry: from a header line to a chain line.
        const std::size_t entryStart = at;
        const std::int64_t entryLine = lineNumber;
        DrawLogEntry entry;
        entry.lineNumber = entryLine;
        bool whole = false;
        bool first = true;
        std::string chain;
        while (at < text.size()) {
            const std::size_t lineEnd = text.find('\n', at);
            if (lineEnd == std::string::npos) break;
            const std::string_view line(text.data() + at, lineEnd - at);
            const std::size_t lineStart = at;
            at = lineEnd + 1;
            ++lineNumber;
            if (first) {
                first = false;
                // "draw <number> <kind>"
                if (!startsWith(line, "draw ")) break;
                const std::size_t space = line.find(' ', 5);
                if (space == std::string_view::npos) break;
                entry.draw = parseNumber(line.substr(5, space - 5));
                entry.kind = std::string(line.substr(space + 1));
                if (entry.draw <= 0) break;
                continue;
            }
            if (isChainLine(line)) {
                chain = std::string(line.substr(kChainKey.size()));
                entry.chainHolds =
                    chainOf(previousChain,
                            std::string_view(text.data() + entryStart, lineStart - entryStart)) ==
                    chain;
                whole = !entry.lines.empty() && startsWith(entry.lines.back(), kBegunKey);
                if (whole) entry.lines.pop_back();
                break;
            }
            entry.lines.emplace_back(line);
        }
        if (!whole) {
            contents.strayLine = entryLine;
            break;
        }
        previousChain = chain;
        entry.chain = std::move(chain);
        contents.entries.push_back(std::move(entry));
    }
    return contents;
}

}  // namespace

DrawLogContents readDrawLog(FileSystem& files, const std::string& path) {
    if (!files.fileExists(path)) return {};
    File log = files.open(path, File::Mode::Read);
    std::string text(static_cast<std::size_t>(log.size()), '\0');
    if (!text.empty()) log.readAt(0, text.data(), text.size());
    log.close();
    return parseEntries(text);
}

std::optional<DrawLogEntry> lastDrawLogEntry(FileSystem& files, const std::string& path) {
    if (!files.fileExists(path)) return std::nullopt;
    File log = files.open(path, File::Mode::Read);
    const Tail tail = findTail(log, log.size());
    if (tail.end == 0) return std::nullopt;
    // Back from the end of the last whole entry to the chain line of the one
    // before it (or the start of the log): the last entry starts after it.
    constexpr std::size_t kChainLineSize = kChainKey.size() + 64 + 1;
    std::uint64_t piece = 1 << 12;
    for (;;) {
        const std::uint64_t from = tail.end > piece ? tail.end - piece : 0;
        std::string text(static_cast<std::size_t>(tail.end - from), '\0');
        log.readAt(from, text.data(), text.size());
        std::size_t header = std::string::npos;
        if (text.size() > kChainLineSize) {
            std::size_t before = text.rfind("\nchain ", text.size() - kChainLineSize - 1);
            while (before != std::string::npos &&
                   !isChainLine(std::string_view(text).substr(
                       before + 1, std::min(kChainLineSize - 1, text.size() - before - 1))))
                before = before > 0 ? text.rfind("\nchain ", before - 1) : std::string::npos;
            if (before != std::string::npos) header = before + kChainLineSize + 1;
        }
        if (header == std::string::npos && from == 0) header = 0;
        if (header != std::string::npos) {
            DrawLogContents last = parseEntries(text.substr(header));
            if (last.entries.empty()) return std::nullopt;
            return std::move(last.entries.back());
        }
        piece *= 4;
    }
}

DrawLog::DrawLog(FileSystem& files, std::string path, bool flush)
    : files_(files), path_(std::move(path)), flush_(flush) {}

std::int64_t DrawLog::beginDraw(std::string_view kind, std::string_view body) {
    return write(0, kind, body);
}

void DrawLog::append(std::int64_t draw, std::string_view kind, std::string_view body) {
    write(draw, kind, body);
}

void DrawLog::appendFirstRun(std::int64_t draw, std::string_view kind, std::string_view body) {
    write(draw, kind, body, true);
}

std::int64_t DrawLog::write(std::int64_t draw, std::string_view kind, std::string_view body,
                            bool firstRun) {
    File log = files_.open(path_, File::Mode::ReadWrite);
    bool locked = true;
    try {
        // Another copy's entry takes milliseconds; seconds mean it is stuck.
        locked = log.lockWithin(File::LockKind::Exclusive, std::chrono::seconds(5));
    } catch (const FileError&) {
        // No locks on this file system: the entry goes on unguarded.
    }
    if (!locked) throw FileError("write", files_.absolutePath(path_), File::kInUseReason);
    const std::uint64_t size = log.size();
    const Tail tail = findTail(log, size);
    if (tail.end < size) {
        // Text after the last whole entry: an entry cut short by a stop of
        // the program while it wrote. It never was an entry, and the new one
        // takes its place. Anything else is not this program's to remove.
        char start[5] = {};
        log.readAt(tail.end, start, std::min<std::uint64_t>(sizeof start, size - tail.end));
        if (size - tail.end < sizeof start || std::string_view(start, sizeof start) != "draw ")
            throw FileError("write", files_.absolutePath(path_),
                            "It does not end with a whole entry of the draw log; move it aside "
                            "to start a new one");
        log.cutBack(tail.end);
    }

    if (firstRun) {
        std::string text(static_cast<std::size_t>(tail.end), '\0');
        if (!text.empty()) log.readAt(0, text.data(), text.size());
        for (const DrawLogEntry& entry : parseEntries(text).entries)
            if (entry.draw == draw && entry.kind != kSealedEntryKind)
                throw FileError("write", files_.absolutePath(path_),
                                "Draw " + std::to_string(draw) +
                                    " has already been run; a sealed draw runs once only");
    }

    const std::int64_t begun = draw == 0 ? tail.begun + 1 : tail.begun;
    if (draw == 0) draw = begun;
    std::string entry = "draw " + std::to_string(draw) + " " + std::string(kind) + "\n";
    entry += body;
    entry += std::string(kBegunKey) + std::to_string(std::max(begun, draw)) + "\n";
    lastChain_ = chainOf(tail.chain, entry);
    entry += std::string(kChainKey) + lastChain_ + "\n";
    log.writeAt(tail.end, entry.data(), entry.size());
    if (flush_) log.sync();
    log.unlock();
    log.close();
    return draw;
}

}  // namespace raffolo
