/*
 * Reads comma-separated values, quoted or not, from a file in blocks or from memory, counting
 * lines. start() runs on first use: it consumes a UTF-8 mark, refuses UTF-16, and picks UTF-8 or
 * byte reading from the requested encoding or a scan ahead. next(), skip() and skipLine() all go
 * through read(); next() also converts UTF-8 values to code page 1252. lineStart_ records that the
 * last value ended its line, which decides whether blank lines are skipped and whether running out
 * of data is an error.
 */
#include "exchange/valuereader.h"

#include <algorithm>
#include <cstring>

#include "text/codepage.h"
#include "files/fileerror.h"

namespace raffolo {

ValueReader::ValueReader(FileSystem& files, const std::string& path, ExchangeEncoding encoding)
    : file_(files.open(path, File::Mode::Read)),
      path_(path),
      // A block, or the whole file when it is smaller (a later read of a
      // file that grew takes more steps).
      bufferSize_(static_cast<std::size_t>(std::clamp<std::uint64_t>(file_.size(), 1, kBlockSize))),
      buffer_(new char[bufferSize_]),
      encoding_(encoding) {}

ValueReader::ValueReader(std::string_view bytes, std::string name, ExchangeEncoding encoding)
    : path_(std::move(name)),
      fromMemory_(true),
      pos_(bytes.data()),
      end_(bytes.data() + bytes.size()),
      encoding_(encoding) {
    // A memory source is fed to seen_ whole at once, so encodingRead judges all of it.
    seen_.feed(bytes);
}

ExchangeEncoding ValueReader::encodingRead() const {
    // Reads as UTF-8 when a mark or the request set it, or when the bytes seen check as
    // well-formed and hold a byte above 127; pure ASCII stays Bytes.
    return utf8_ || (seen_.wellFormed() && seen_.anyHighByte()) ? ExchangeEncoding::Utf8
                                                                : ExchangeEncoding::Bytes;
}

// Scans from the current position to the end without disturbing it: the rest of the file is read
// into a separate block from offset_, and the scan stops once the check fails.
bool ValueReader::wholeFileIsUtf8() {
    Utf8Check check;
    if (fromMemory_) {
        check.feed(std::string_view(pos_, static_cast<std::size_t>(end_ - pos_)));
    } else {
        // The first block is in the buffer; the rest is read apart from it.
        check.feed(std::string_view(pos_, static_cast<std::size_t>(end_ - pos_)));
        std::unique_ptr<char[]> block(new char[bufferSize_]);
        std::uint64_t at = offset_;
        while (!check.failed()) {
            const std::size_t got = file_.readSomeAt(at, block.get(), bufferSize_);
            if (got == 0) break;
            at += got;
            check.feed(std::string_view(block.get(), got));
        }
    }
    return check.wellFormed() && check.anyHighByte();
}

// Refills only when the buffer is used up; for a file, the end is remembered in sourceDone_ so no
// further read is tried.
bool ValueReader::fill() {
    if (pos_ < end_) return true;
    if (fromMemory_ || sourceDone_) return false;
    const std::size_t got = file_.readSomeAt(offset_, buffer_.get(), bufferSize_);
    if (got == 0) {
        sourceDone_ = true;
        return false;
    }
    offset_ += got;
    pos_ = buffer_.get();
    end_ = pos_ + got;
    seen_.feed(std::string_view(pos_, got));
    return true;
}

void ValueReader::start() {
    if (started_) return;
    started_ = true;
    if (!fill()) return;
    const auto size = static_cast<std::size_t>(end_ - pos_);
    const auto* b = reinterpret_cast<const unsigned char*>(pos_);
    // A UTF-8 mark is skipped and forces UTF-8 whatever encoding was requested.
    if (size >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        utf8_ = true;
        pos_ += 3;
    } else if (size >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
        throw FileError("read", path_,
                        "The file is in UTF-16, which cannot be imported; save it as plain "
                        "text (ANSI or UTF-8) and import it again");
    } else if (encoding_ == ExchangeEncoding::Utf8) {
        utf8_ = true;
    } else if (encoding_ == ExchangeEncoding::Detect) {
        utf8_ = wholeFileIsUtf8();
    }
}

void ValueReader::consumeLineEnd() {
    // A CR LF pair counts as one line end; a lone CR or LF counts as one each. fill() may load a
    // new block between the CR and the LF.
    const char first = *pos_++;
    if (first == '\r' && fill() && *pos_ == '\n') ++pos_;
    ++line_;
    lineStart_ = true;
}

void ValueReader::skipBlanks(bool lineEndsToo) {
    while (fill()) {
        const char c = *pos_;
        if (c == ' ') {
            ++pos_;
        } else if (lineEndsToo && (c == '\r' || c == '\n')) {
            consumeLineEnd();
        } else {
            return;
        }
    }
}

bool ValueReader::atEnd() {
    start();
    // Mid-line, more values are owed, so it answers false without looking; at a line start it
    // skips spaces and blank lines first.
    if (!lineStart_) return false;
    skipBlanks(true);
    return !fill();
}

void ValueReader::next(std::string& value) {
    value.clear();
    read(&value);
    // Reset for each value, so the lost count reports only this value; in byte mode it stays 0 and
    // the bytes are kept as read.
    lost_ = 0;
    if (utf8_) {
        converted_ = utf8ToCp1252(value, &lost_);
        value.swap(converted_);
    }
}

void ValueReader::skip() {
    read(nullptr);
}

void ValueReader::skipLine() {
    // Skips values until one ends its line; a line with one value takes one skip.
    do skip();
    while (!lineStart_);
}

void ValueReader::close() {
    file_.close();
}

void ValueReader::read(std::string* value) {
    start();
    // At a line start, spaces and blank lines are skipped; mid-line only spaces are skipped.
    skipBlanks(lineStart_);
    // E.g. "a,b" read for three values: b runs to the end and sets lineStart_, so the third read
    // throws here. With "a," the comma leaves lineStart_ false, so the next read gives an empty
    // value instead.
    if (lineStart_ && !fill())
        throw FileError("read", path_, "The file ended where another value was expected");
    lineStart_ = false;
    valueLine_ = line_;
    if (fill() && *pos_ == '"') {
        readQuoted(value);
    } else {
        readUnquoted(value);
    }
}

void ValueReader::keep(std::string* value, const char* bytes, std::size_t size) {
    // A value keeps at most kKeptBytes; the rest is still read and dropped, and a null value
    // (skip) keeps nothing.
    if (value == nullptr || value->size() >= kKeptBytes) return;
    value->append(bytes, std::min(size, kKeptBytes - value->size()));
}

void ValueReader::keepRepeated(std::string* value, char byte, std::uint64_t count) {
    if (value == nullptr || value->size() >= kKeptBytes) return;
    value->append(
        static_cast<std::size_t>(std::min<std::uint64_t>(count, kKeptBytes - value->size())), byte);
}

void ValueReader::readUnquoted(std::string* value) {
    while (fill()) {
        const char* p = pos_;
        while (p < end_ && *p != ',' && *p != '\r' && *p != '\n') ++p;
        keep(value, pos_, static_cast<std::size_t>(p - pos_));
        pos_ = p;
        // The block ended inside the value: the loop refills and goes on appending.
        if (p == end_) continue;
        if (*p == ',') {
            ++pos_;
        } else {
            consumeLineEnd();
        }
        return;
    }
    lineStart_ = true;  // the value ran to the end of the file
}

void ValueReader::readQuoted(std::string* value) {
    ++pos_;  // the opening quote
    for (;;) {
        if (!fill())
            throw FileError("read", path_,
                            "The quoted value on line " + std::to_string(line_) +
                                " has no closing quote before the end of the file");
        const char* p = pos_;
        while (p < end_ && *p != '"' && *p != '\r' && *p != '\n') ++p;
        keep(value, pos_, static_cast<std::size_t>(p - pos_));
        pos_ = p;
        if (p == end_) continue;
        if (*p != '"')
            throw FileError("read", path_,
                            "The quoted value on line " + std::to_string(line_) +
                                " has no closing quote before the end of the line");
        ++pos_;
        // The quote closes the value only when a comma, a line end or the end
        // of the file follows it (after any spaces); otherwise it is text.
        std::uint64_t spaces = 0;
        // Spaces after a quote are counted so they can be put back if the quote proves to be text;
        // before a comma they are dropped, so "a"  , gives a.
        while (fill() && *pos_ == ' ') {
            ++pos_;
            ++spaces;
        }
        // A quote followed only by spaces at the end of the file closes the value and ends the
        // line.
        if (!fill()) {
            lineStart_ = true;
            return;
        }
        const char c = *pos_;
        if (c == ',') {
            ++pos_;
            return;
        }
        if (c == '\r' || c == '\n') {
            consumeLineEnd();
            return;
        }
        // E.g. "a" b", reads as a" b: the first quote is followed by text, so it and its space are
        // kept and the scan goes on to the next quote.
        keepRepeated(value, '"', 1);
        keepRepeated(value, ' ', spaces);
    }
}

}  // namespace raffolo
