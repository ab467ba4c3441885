#pragma once
// Reads an exchange file as one stream of values, in blocks, so memory stays
// the same whatever the file's size, by these rules:
// - a value starts after skipping spaces; at the start of a line, empty lines
//   and lines of spaces are skipped too, so they carry no values;
// - a line end is CR LF, a lone CR or a lone LF, and separates values as a
//   comma does;
// - a quoted value runs from its opening quote to the first quote that is
//   followed, after any spaces, by a comma, a line end or the end of the file;
//   everything between them (commas, spaces, quotes) is the value; a line end
//   before that closing quote is a problem (an unbalanced quote);
// - an unquoted value runs up to the next comma or line end, quotes included;
// - a comma is always followed by a value (empty at the end of a line);
// - the file has ended when nothing but spaces and line ends follows the
//   last value's line end (or the last value ran to the end of the file);
// - a UTF-8 byte-order mark makes the file UTF-8, and so does a file without
//   one whose bytes are all well-formed UTF-8 with at least one above 127 (a
//   Windows-1252 text with accents is hardly ever also well-formed UTF-8);
//   the mark is skipped and each value is converted to the code page (the
//   nearest letters it holds, or "?", for what it lacks: codepage.h). Any
//   other file's bytes are kept as they are. A UTF-16 file is refused.
// Problems are FileErrors naming the file and the reason.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "files/filesystem.h"
#include "text/codepage.h"

namespace raffolo {

enum class ExchangeEncoding {
    Detect,  // by the rule above, from the whole file before the first value
    Bytes,   // values as they are (unless the file starts with the UTF-8 mark)
    Utf8,    // values converted from UTF-8
};

class ValueReader {
public:
    static constexpr std::size_t kBlockSize = 1 << 20;
    // A value keeps at most this many bytes; no field is wider than 40.
    static constexpr std::size_t kKeptBytes = 1024;

    // Opens `path` for reading.
    ValueReader(FileSystem& files, const std::string& path,
                ExchangeEncoding encoding = ExchangeEncoding::Detect);
    // Reads `bytes` (not copied); `name` stands for the file in errors.
    ValueReader(std::string_view bytes, std::string name,
                ExchangeEncoding encoding = ExchangeEncoding::Detect);

    // True when the file has ended (only spaces and line ends follow the last
    // value). Never true right after a comma.
    bool atEnd();
    // The next value into `value`; a FileError when the file has ended or a
    // quoted value is never closed.
    void next(std::string& value);
    // The next value, not kept.
    void skip();
    // Skips every value of the line the next value begins on.
    void skipLine();
    void close();

    // How many characters of the last value read by next() the code page
    // lacks (stored as their nearest letters, or "?").
    std::size_t lastValueLost() const { return lost_; }
    // The line on which the last value read began.
    std::int64_t valueLine() const { return valueLine_; }
    // True when the last value read was the last of its line.
    bool endedLine() const { return lineStart_; }
    // Once every byte has been read: how the rule reads this file.
    ExchangeEncoding encodingRead() const;

private:
    bool fill();
    void start();
    void skipBlanks(bool lineEndsToo);
    void consumeLineEnd();
    void read(std::string* value);
    void readQuoted(std::string* value);
    void readUnquoted(std::string* value);
    void keep(std::string* value, const char* bytes, std::size_t size);
    void keepRepeated(std::string* value, char byte, std::uint64_t count);
    bool wholeFileIsUtf8();

    File file_;
    std::string path_;
    bool fromMemory_ = false;
    std::size_t bufferSize_ = 0;
    std::unique_ptr<char[]> buffer_;  // bufferSize_ bytes, from a file only
    const char* pos_ = nullptr;
    const char* end_ = nullptr;
    std::uint64_t offset_ = 0;
    bool sourceDone_ = false;
    bool started_ = false;
    ExchangeEncoding encoding_;
    bool utf8_ = false;
    Utf8Check seen_;  // every byte read so far
    std::size_t lost_ = 0;
    std::int64_t valueLine_ = 0;
    bool lineStart_ = true;  // at the file's start or after a line end
    std::int64_t line_ = 1;  // of the reading position, for messages
    std::string converted_;
};

}  // namespace raffolo
