#include "pick/drawlog.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "crypto/crypto.h"
#include "files/fileerror.h"
#include "text/codepage.h"

namespace raffolo {

namespace {

constexpr std::string_view kHeaderKey = "draw ";
constexpr std::string_view kChainKey = "chain ";
constexpr std::string_view kBegunKey = "draws-begun ";
constexpr std::size_t kChainDigits = 64;
const std::string kFirstChain(kChainDigits, '0');
// The log is read this much at a time, forward or back.
constexpr std::size_t kPiece = std::size_t{1} << 20;
// A line longer than this is no line of an entry (the longest the program
// writes is a path or a public value's description): it is read past
// without being kept.
constexpr std::size_t kLongestLine = std::size_t{16} << 20;
// What reading back looks at of each line: enough for a chain line, a
// header and a draws-begun line.
constexpr std::size_t kLineStart = 128;

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

std::int64_t parseNumber(std::string_view text) {
    std::int64_t value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return -1;
    return value;
}

// "chain " and 64 bytes: the line that closes an entry, after its
// draws-begun line. Whether the 64 bytes hold is the reader's question.
bool isChainLine(std::string_view line) {
    return startsWith(line, kChainKey) && line.size() == kChainKey.size() + kChainDigits;
}

// The draw number of a header line "draw <number> <kind>", or 0.
std::int64_t headerDraw(std::string_view line, std::string_view* kind = nullptr) {
    if (!startsWith(line, kHeaderKey)) return 0;
    const std::size_t space = line.find(' ', kHeaderKey.size());
    if (space == std::string_view::npos) return 0;
    const std::int64_t draw = parseNumber(line.substr(kHeaderKey.size(), space - kHeaderKey.size()));
    if (draw <= 0) return 0;
    if (kind != nullptr) *kind = line.substr(space + 1);
    return draw;
}

std::int64_t begunOf(std::string_view line) {
    return std::max<std::int64_t>(0, parseNumber(line.substr(kBegunKey.size())));
}

// The start of a line of unknown text, to name it in a message: its first
// 40 bytes (not cutting a character), controls and backslashes as \xNN.
std::string shownStart(std::string_view line) {
    std::size_t size = std::min<std::size_t>(line.size(), 40);
    while (size > 0 && size < line.size() && (static_cast<unsigned char>(line[size]) & 0xC0) == 0x80)
        --size;
    std::string shown;
    for (const char c : line.substr(0, size)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte == '\\' || byte == 127) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            shown += escaped;
        } else {
            shown += c;
        }
    }
    if (size < line.size()) shown += "...";
    return shown;
}

// One line of the log, without its line end: a line feed, or a carriage
// return and a line feed (the program writes no carriage return: one before
// a line feed is a line end changed by a copy or an editor).
struct LogLine {
    std::string_view text;
    bool crLf = false;
    bool overlong = false;  // longer than kLongestLine; `text` is empty
};

std::string_view withoutCr(std::string_view line, bool& crLf) {
    crLf = !line.empty() && line.back() == '\r';
    return crLf ? line.substr(0, line.size() - 1) : line;
}

// The lines of a log, read forward a piece at a time.
class ForwardLines {
public:
    explicit ForwardLines(const File& file) : file_(file), size_(file.size()), buffer_(2 * kPiece) {}

    // The next line, valid until the next call; false at the end.
    bool next(LogLine& line) {
        bool overlong = false;
        for (;;) {
            const auto* found = static_cast<const char*>(
                std::memchr(buffer_.data() + scanned_, '\n', filled_ - scanned_));
            if (found != nullptr) {
                const auto end = static_cast<std::size_t>(found - buffer_.data());
                give(line, end, overlong, true);
                at_ = scanned_ = end + 1;
                return true;
            }
            scanned_ = filled_;
            if (readTo_ >= size_) {
                if (at_ == filled_ && !overlong) return false;
                give(line, filled_, overlong, false);
                at_ = scanned_ = filled_;
                return true;
            }
            // The line so far to the front, then the next piece after it.
            std::memmove(buffer_.data(), buffer_.data() + at_, filled_ - at_);
            filled_ -= at_;
            scanned_ = filled_;
            at_ = 0;
            if (filled_ > kLongestLine) {
                overlong = true;
                filled_ = scanned_ = 0;
            }
            if (buffer_.size() < filled_ + kPiece) buffer_.resize(filled_ + kPiece);
            const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, size_ - readTo_));
            const std::size_t got = file_.readSomeAt(readTo_, buffer_.data() + filled_, piece);
            if (got == 0) size_ = readTo_;  // shortened meanwhile: it ends here
            filled_ += got;
            readTo_ += got;
        }
    }

private:
    void give(LogLine& line, std::size_t end, bool overlong, bool ended) {
        line.overlong = overlong;
        line.crLf = false;
        line.text = overlong ? std::string_view() : std::string_view(buffer_.data() + at_, end - at_);
        if (ended && !overlong) line.text = withoutCr(line.text, line.crLf);
    }

    const File& file_;
    std::uint64_t size_;
    std::uint64_t readTo_ = 0;
    std::vector<char> buffer_;
    std::size_t filled_ = 0;   // bytes of buffer_ read
    std::size_t at_ = 0;       // where the next line starts in buffer_
    std::size_t scanned_ = 0;  // buffer_ holds no line feed from at_ to here
};

// Makes entries of lines given in order: an entry runs from a header line to
// the chain line right after its draws-begun line. A header before that
// ends leaves the lines before it as text that is no entry; so do lines
// outside an entry other than empty ones.
class EntryReader {
public:
    // `chains`: each entry's chain is checked; `keepLines`, when given,
    // says whose lines are kept.
    EntryReader(DrawLogContents& contents, bool chains,
                std::function<bool(std::string_view)> keepLines = nullptr,
                std::function<void(DrawLogEntry&&)> onEntry = nullptr)
        : contents_(contents),
          chains_(chains),
          keepLines_(std::move(keepLines)),
          onEntry_(std::move(onEntry)) {}

    void line(const LogLine& line) {
        ++number_;
        if (line.crLf && contents_.crLfLines++ == 0) contents_.firstCrLfLine = number_;
        const std::string_view text = line.text;
        std::string_view kind;
        if (!line.overlong && headerDraw(text, &kind) > 0) {
            if (open_) stray(entry_.lineNumber, number_ - 1, header_);
            open_ = true;
            entry_ = DrawLogEntry();
            entry_.draw = headerDraw(text);
            entry_.kind = std::string(kind);
            entry_.lineNumber = number_;
            header_ = std::string(text.substr(0, kLineStart));
            keep_ = !keepLines_ || keepLines_(kind);
            afterBegun_ = false;
            if (chains_) {
                hash_.emplace();
                hash_->update(previousChain_);
                hash_->update("\n");
                hash_->update(text);
                hash_->update("\n");
            }
            return;
        }
        if (!open_) {
            if (!line.overlong && text.empty()) return;
            stray(number_, number_, line.overlong ? std::string_view("(a very long line)") : text);
            return;
        }
        if (line.overlong) {
            stray(entry_.lineNumber, number_, header_);
            open_ = false;
            return;
        }
        if (afterBegun_ && isChainLine(text)) {
            entry_.chain = std::string(text.substr(kChainKey.size()));
            if (chains_) entry_.chainHolds = toHex(hash_->finish()) == entry_.chain;
            entry_.lines.pop_back();  // its draws-begun line
            previousChain_ = entry_.chain;
            open_ = false;
            if (onEntry_)
                onEntry_(std::move(entry_));
            else
                contents_.entries.push_back(std::move(entry_));
            return;
        }
        if (chains_) {
            hash_->update(text);
            hash_->update("\n");
        }
        afterBegun_ = startsWith(text, kBegunKey);
        if (afterBegun_) entry_.begun = parseNumber(text.substr(kBegunKey.size()));
        if (keep_ || afterBegun_) entry_.lines.emplace_back(text);
        if (!keep_ && !afterBegun_ && !entry_.lines.empty()) entry_.lines.clear();
    }

    // The end of the log: an entry still open was cut short.
    void finish() {
        if (open_) stray(entry_.lineNumber, number_, header_);
        open_ = false;
    }

private:
    void stray(std::int64_t first, std::int64_t last, std::string_view start) {
        std::vector<StrayText>& stray = contents_.stray;
        if (!stray.empty() && stray.back().lastLine + 1 >= first) {
            stray.back().lastLine = std::max(stray.back().lastLine, last);
            return;
        }
        stray.push_back(StrayText{first, last, shownStart(start)});
    }

    DrawLogContents& contents_;
    const bool chains_;
    const std::function<bool(std::string_view)> keepLines_;
    const std::function<void(DrawLogEntry&&)> onEntry_;
    std::int64_t number_ = 0;
    std::string previousChain_ = kFirstChain;
    bool open_ = false;
    bool keep_ = true;
    bool afterBegun_ = false;
    DrawLogEntry entry_;
    std::string header_;
    std::optional<Sha256> hash_;
};

// The entries of `text`, the whole of a log or its end from the start of an
// entry on.
DrawLogContents parseEntries(std::string_view text) {
    DrawLogContents contents;
    EntryReader reader(contents, true);
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        const bool ended = end != std::string_view::npos;
        if (!ended) end = text.size();
        LogLine line;
        line.text = text.substr(at, end - at);
        if (ended) line.text = withoutCr(line.text, line.crLf);
        reader.line(line);
        at = end + 1;
    }
    reader.finish();
    return contents;
}

const char* lastLineFeed(const char* data, std::size_t size) {
#if defined(__GLIBC__)
    return static_cast<const char*>(memrchr(data, '\n', size));
#else
    for (std::size_t i = size; i > 0; --i)
        if (data[i - 1] == '\n') return data + i - 1;
    return nullptr;
#endif
}

// The lines of a log from its end back, a line at a time: where each starts
// and ends, and its first kLineStart bytes.
class BackwardLines {
public:
    struct Line {
        std::uint64_t start = 0;
        std::uint64_t end = 0;  // of its text, before the line end
        std::uint64_t next = 0;  // where the line after it starts (or the log ends)
        std::string text;  // its first kLineStart bytes, a CR before its line feed left out
        bool blank = false;  // nothing but a line end
    };

    BackwardLines(const File& file, std::uint64_t size) : file_(file), size_(size), end_(size) {
        if (size_ == 0) {
            done_ = true;
        } else if (byteAt(size_ - 1) == '\n') {
            end_ = size_ - 1;
            terminated_ = true;
        }
    }
    bool endsWithLineFeed() const { return terminated_ || size_ == 0; }

    bool previous(Line& line) {
        if (done_) return false;
        const std::optional<std::uint64_t> feed = lineFeedBefore(end_);
        line.start = feed ? *feed + 1 : 0;
        line.next = line.end = end_;
        if (line.next < size_) ++line.next;  // past the line feed
        const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(line.end - line.start, kLineStart + 1));
        line.text.assign(length, '\0');
        read(line.start, line.text.data(), length);
        bool crLf = false;
        if (line.end < size_ && line.end - line.start <= kLineStart + 1)
            line.text = std::string(withoutCr(line.text, crLf));
        if (line.text.size() > kLineStart) line.text.resize(kLineStart);
        line.blank = line.text.empty();
        if (feed)
            end_ = *feed;
        else
            done_ = true;
        return true;
    }

private:
    char byteAt(std::uint64_t at) {
        char c = 0;
        read(at, &c, 1);
        return c;
    }
    void read(std::uint64_t at, char* out, std::size_t size) {
        if (at >= bufferStart_ && at + size <= bufferStart_ + buffer_.size()) {
            std::copy_n(buffer_.data() + (at - bufferStart_), size, out);
            return;
        }
        if (size > 0) file_.readAt(at, out, size);
    }
    // The last line feed before `at`, if any.
    std::optional<std::uint64_t> lineFeedBefore(std::uint64_t at) {
        while (at > 0) {
            if (at <= bufferStart_ || at > bufferStart_ + buffer_.size()) {
                const std::uint64_t from = at > piece_ ? at - piece_ : 0;
                buffer_.resize(static_cast<std::size_t>(at - from));
                file_.readAt(from, buffer_.data(), buffer_.size());
                bufferStart_ = from;
                piece_ = std::min(piece_ * 2, kPiece);
            }
            const char* found = lastLineFeed(buffer_.data(), static_cast<std::size_t>(at - bufferStart_));
            if (found != nullptr) return bufferStart_ + static_cast<std::uint64_t>(found - buffer_.data());
            at = bufferStart_;
        }
        return std::nullopt;
    }

    const File& file_;
    const std::uint64_t size_;
    std::uint64_t end_;  // the end of the text of the next line to give
    bool terminated_ = false;
    bool done_ = false;
    std::string buffer_;
    std::uint64_t bufferStart_ = 0;
    // The last entry is mostly short: the pieces read grow from a few
    // kilobytes, so that a pick of one does not read a megabyte each time.
    std::size_t piece_ = std::size_t{4} << 10;
};

// The last whole entry of a log `size` bytes long, as a writer continues
// it, and the text after it. Read back from the end, it costs the text
// after that entry and the entry itself, whatever the length of the log.
struct Tail {
    bool found = false;
    std::uint64_t entryStart = 0;  // where the last whole entry starts
    std::uint64_t end = 0;         // and where its chain line (and line end) ends
    std::string chain = kFirstChain;
    std::int64_t begun = 0;
    std::string header;  // its header line
    // After it: text other than empty lines; and whether the log ends with
    // a line feed.
    bool strayAfter = false;
    bool endsWithLineFeed = true;
};

Tail findTail(const File& log, std::uint64_t size) {
    Tail tail;
    BackwardLines lines(log, size);
    tail.endsWithLineFeed = lines.endsWithLineFeed();
    std::optional<BackwardLines::Line> after;      // the line after the current one
    std::optional<BackwardLines::Line> chainLine;  // the closing chain line followed back
    // `after` is text after the last entry (none of a closing pair).
    const auto strayAfter = [&] {
        if (!after || chainLine) return;
        tail.strayAfter = tail.strayAfter || !after->blank;
    };
    BackwardLines::Line line;
    while (lines.previous(line)) {
        if (chainLine && headerDraw(line.text) > 0) {
            tail.found = true;
            tail.entryStart = line.start;
            tail.end = chainLine->next;
            tail.chain = chainLine->text.substr(kChainKey.size());
            tail.header = line.text;
            return tail;
        }
        if (after && startsWith(line.text, kBegunKey) && isChainLine(after->text)) {
            // A closing pair before another one with no header between
            // them: the later one closes no entry, and is text after it.
            if (chainLine) tail.strayAfter = true;
            chainLine = after;
            tail.begun = begunOf(line.text);
        } else {
            strayAfter();
        }
        after = line;
    }
    strayAfter();
    // No whole entry: all of it is text after none.
    tail.begun = 0;
    tail.strayAfter = tail.strayAfter || chainLine.has_value();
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

std::string fileTextOfLog(std::string_view logged) {
    const std::string plain = utf8ToCp1252(logged);
    std::string text;
    text.reserve(plain.size());
    for (std::size_t at = 0; at < plain.size(); ++at) {
        unsigned char byte = 0;
        if (plain[at] == '\\' && at + 4 <= plain.size() && plain[at + 1] == 'x' &&
            fromHex(std::string_view(plain).substr(at + 2, 2), &byte, 1)) {
            text += static_cast<char>(byte);
            at += 3;
        } else {
            text += plain[at];
        }
    }
    return text;
}

DrawLogContents readDrawLog(FileSystem& files, const std::string& path) {
    DrawLogContents contents;
    if (!files.fileExists(path)) return contents;
    File log = files.open(path, File::Mode::Read);
    ForwardLines lines(log);
    EntryReader reader(contents, true);
    LogLine line;
    while (lines.next(line)) reader.line(line);
    reader.finish();
    log.close();
    return contents;
}

void forEachDrawLogEntry(FileSystem& files, const std::string& path,
                         const std::function<bool(std::string_view kind)>& keepLines,
                         const std::function<void(DrawLogEntry&&)>& onEntry) {
    if (!files.fileExists(path)) return;
    File log = files.open(path, File::Mode::Read);
    ForwardLines lines(log);
    DrawLogContents contents;
    EntryReader reader(contents, false, keepLines, onEntry);
    LogLine line;
    while (lines.next(line)) reader.line(line);
    reader.finish();
    log.close();
}

std::vector<std::string> drawLogDamage(const DrawLogContents& contents, const std::string& path) {
    std::vector<std::string> said;
    const std::int64_t lastEntry = contents.entries.empty() ? 0 : contents.entries.back().lineNumber;
    for (const StrayText& stray : contents.stray) {
        const bool one = stray.firstLine == stray.lastLine;
        const std::string after = stray.lastLine > lastEntry
                                      ? (one ? "; it ends the log." : "; they end the log.")
                                      : (one ? "; the entries after it are read and checked on."
                                             : "; the entries after them are read and checked on.");
        if (one)
            said.push_back("Line " + std::to_string(stray.firstLine) + " of " + path +
                           " is not part of a whole entry (it reads \"" + stray.start + "\")" +
                           after);
        else
            said.push_back("Lines " + std::to_string(stray.firstLine) + " to " +
                           std::to_string(stray.lastLine) + " of " + path +
                           " are not a whole entry (the first reads \"" + stray.start + "\")" +
                           after);
    }
    if (contents.crLfLines > 0)
        said.push_back(std::to_string(contents.crLfLines) + " lines of " + path +
                       ", the first of them line " + std::to_string(contents.firstCrLfLine) +
                       ", end with a carriage return and a line feed, which Raffolo never writes: "
                       "a copy or an editor has changed its line ends. Its entries are read as "
                       "written, each line ending with the line feed alone.");
    return said;
}

std::optional<DrawLogEntry> lastDrawLogEntry(FileSystem& files, const std::string& path) {
    if (!files.fileExists(path)) return std::nullopt;
    File log = files.open(path, File::Mode::Read);
    const Tail tail = findTail(log, log.size());
    if (!tail.found) return std::nullopt;
    std::string text(static_cast<std::size_t>(tail.end - tail.entryStart), '\0');
    log.readAt(tail.entryStart, text.data(), text.size());
    log.close();
    DrawLogContents last = parseEntries(text);
    if (last.entries.empty()) return std::nullopt;
    return std::move(last.entries.back());
}

std::optional<std::string> lastDrawLogChain(FileSystem& files, const std::string& path) {
    if (!files.fileExists(path)) return std::nullopt;
    File log = files.open(path, File::Mode::Read);
    const Tail tail = findTail(log, log.size());
    log.close();
    if (!tail.found) return std::nullopt;
    return tail.chain;
}

DrawLog::DrawLog(FileSystem& files, std::string path, bool flush)
    : files_(files), path_(std::move(path)), flush_(flush) {}

std::int64_t DrawLog::beginDraw(std::string_view kind, std::string_view body) {
    return write(0, kind, body);
}

void DrawLog::append(std::int64_t draw, std::string_view kind, std::string_view body) {
    write(draw, kind, body);
}

void DrawLog::append(std::int64_t draw, std::string_view kind, std::string_view body,
                     const std::function<void()>& mayAppend) {
    write(draw, kind, body, mayAppend);
}

void DrawLog::appendFirstRun(std::int64_t draw, std::string_view kind, std::string_view body,
                             const std::function<void()>& mayRun) {
    write(draw, kind, body, mayRun);
}

std::int64_t DrawLog::write(std::int64_t draw, std::string_view kind, std::string_view body,
                            const std::function<void()>& mayRun) {
    File log = files_.open(path_, File::Mode::ReadWrite);
    bool locked = true;
    try {
        // Another copy's entry takes milliseconds; seconds mean it is stuck.
        locked = log.lockWithin(File::LockKind::Exclusive, std::chrono::seconds(5));
    } catch (const FileError&) {
        // No locks on this file system: the entry goes on unguarded.
    }
    if (!locked) throw FileError("write", files_.absolutePath(path_), File::kInUseReason);
    // The entry goes at the end, after whatever is there: text after the
    // last whole entry (an entry cut short by a stop, lines added by hand)
    // stays where it stands, and the check reports it there.
    const std::uint64_t size = log.size();
    const Tail tail = findTail(log, size);
    if (tail.strayAfter) {
        keptText_ = "The draw log " + files_.absolutePath(path_) + " ends with text that is not a " +
                    "whole entry: its last " + std::to_string(size - tail.end) + " bytes, after " +
                    (tail.found ? "the entry \"" + tail.header + "\"" : std::string("its start")) +
                    ". It is kept as it is, and the new entries follow it; the Draws window and "
                    "raffolo --check-draws show where it stands.";
    }

    if (mayRun) mayRun();

    // The numbers go on from the last whole entry: a draw whose first
    // entry was cut short drew nothing, and its number is given again.
    const std::int64_t begun = draw == 0 ? tail.begun + 1 : tail.begun;
    if (draw == 0) draw = begun;
    // A last line without its line feed is ended first.
    std::string entry = tail.endsWithLineFeed ? std::string() : std::string("\n");
    const std::size_t entryStart = entry.size();
    entry += "draw " + std::to_string(draw) + " " + std::string(kind) + "\n";
    entry += body;
    entry += std::string(kBegunKey) + std::to_string(std::max(begun, draw)) + "\n";
    lastChain_ = chainOf(tail.chain, std::string_view(entry).substr(entryStart));
    entry += std::string(kChainKey) + lastChain_ + "\n";
    try {
        log.writeAt(size, entry.data(), entry.size());
        if (flush_) log.sync();
    } catch (const FileError&) {
        // An entry not known to be on the disk is not in the log: what this
        // write put there goes again (and only that).
        try {
            log.cutBack(size);
        } catch (const FileError&) {
            // The first failure is the one worth reporting.
        }
        throw;
    }
    log.unlock();
    try {
        log.close();
    } catch (const FileError&) {
        // The entry is on the disk already; only an unflushed one is in doubt.
        if (!flush_) throw;
    }
    return draw;
}

}  // namespace raffolo
