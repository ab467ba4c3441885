#pragma once
// The draw log, kDrawLogName ("draws.log") beside the history: UTF-8 text, only ever
// appended; nothing in the program removes or rewrites a byte of it. An
// entry is
//     draw <number> <kind>
//     <lines of the entry>
//     draws-begun <highest draw number begun so far>
//     chain <64 hex digits>
// where the chain is SHA-256 over the previous whole entry's chain (64
// zeros for the first entry) as its line has it, a line feed, and every line
// of this entry before its chain line with its line feed. Removing or
// changing an entry breaks the chain of that entry or the next. Text that is
// no whole entry (an entry cut short, lines added by hand) is kept where it
// stands, read past and reported; a line end of CR LF (never written here)
// reads as a line feed. Copies of the program append under the log's lock; a
// number of a new draw is one above draws-begun of the last whole entry.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/filesystem.h"
#include "records/programfiles.h"

namespace raffolo {

// The kind of the entry that seals a draw in advance (sealeddraw.h).
inline constexpr std::string_view kSealedEntryKind = "sealed";

struct DrawLogEntry {
    std::int64_t draw = 0;
    std::string kind;
    // The lines between the header and draws-begun, without line feeds.
    std::vector<std::string> lines;
    std::int64_t lineNumber = 0;  // of the header in the log, from 1
    // False when the chain line does not follow from this entry and the one
    // before it (this entry, or one before it, was changed or removed).
    bool chainHolds = false;
    std::string chain;  // as its chain line has it
    std::int64_t begun = 0;  // its draws-begun; -1 when that is no number

    // The rest of the first line starting with `key` and a space; empty when
    // there is none.
    std::string value(std::string_view key) const;
};

// Lines that are no part of a whole entry, one after the other.
struct StrayText {
    std::int64_t firstLine = 0;  // from 1
    std::int64_t lastLine = 0;
    std::string start;  // the start of its first line, controls shown as \xNN
};

struct DrawLogContents {
    std::vector<DrawLogEntry> entries;
    // Text that is no whole entry, in the order of the log. Empty lines
    // between entries are no damage and are not listed.
    std::vector<StrayText> stray;
    // Lines ending with CR LF (a copy or an editor changed the line ends):
    // how many, and the first.
    std::int64_t crLfLines = 0;
    std::int64_t firstCrLfLine = 0;
};

// The log at `path`, read a piece at a time; a missing log has no entries.
DrawLogContents readDrawLog(FileSystem& files, const std::string& path);

// Each whole entry of the log at `path` in turn, its chain not checked and
// its lines kept only when `keepLines` says so for its kind (the others
// cost no memory): a pass over a large log in bounded memory.
void forEachDrawLogEntry(FileSystem& files, const std::string& path,
                         const std::function<bool(std::string_view kind)>& keepLines,
                         const std::function<void(DrawLogEntry&&)>& onEntry);

// What the check says about text of the log that is not an entry and about
// changed line ends, a sentence each; `path` names the log.
std::vector<std::string> drawLogDamage(const DrawLogContents& contents, const std::string& path);

// The last whole entry of the log at `path` (its chain not checked), read
// from the end; none when the log is missing or empty.
std::optional<DrawLogEntry> lastDrawLogEntry(FileSystem& files, const std::string& path);
// Only its chain: what that entry's closing lines say, without reading the
// entry itself (a large pick's end entry runs to megabytes).
std::optional<std::string> lastDrawLogChain(FileSystem& files, const std::string& path);

// SHA-256 of the previous chain and an entry's text, as the chain line has it.
std::string chainOf(std::string_view previousChain, std::string_view entryText);

class DrawLog {
public:
    // `flush`: each entry reaches the disk before append() returns.
    DrawLog(FileSystem& files, std::string path, bool flush = true);

    // Appends an entry of a new draw; returns its number. `body` holds the
    // entry's lines, each ending with a line feed.
    std::int64_t beginDraw(std::string_view kind, std::string_view body);
    // Appends an entry of draw `draw`.
    void append(std::int64_t draw, std::string_view kind, std::string_view body);
    // The same once `mayAppend` has run under the log's lock: what it throws
    // is thrown, and nothing is appended.
    void append(std::int64_t draw, std::string_view kind, std::string_view body,
                const std::function<void()>& mayAppend);
    // Appends the first entry of the run of draw `draw`, sealed in advance
    // (a "sealed" entry), once `mayRun` has run under the log's lock: what
    // it throws is thrown, and nothing is appended.
    void appendFirstRun(std::int64_t draw, std::string_view kind, std::string_view body,
                        const std::function<void()>& mayRun);

    const std::string& path() const { return path_; }
    // The chain of the entry appended last.
    const std::string& lastChain() const { return lastChain_; }
    // When an entry was appended after text that is no whole entry (kept as
    // it stands): a sentence saying so and where; else empty.
    const std::string& keptText() const { return keptText_; }

private:
    std::int64_t write(std::int64_t draw, std::string_view kind, std::string_view body,
                       const std::function<void()>& mayRun = {});
    FileSystem& files_;
    std::string path_;
    bool flush_;
    std::string lastChain_;
    std::string keptText_;
};

// `text` (file code page) for one line of the log: UTF-8, with a backslash,
// a line feed, a carriage return and the other controls below 32 as \xNN.
std::string logText(std::string_view text);
// `logged` as logText() wrote it, back in the file code page.
std::string fileTextOfLog(std::string_view logged);

}  // namespace raffolo
