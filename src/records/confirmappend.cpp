/*
 * After a command appends people to a database, checks whether the file it still holds open is the
 * file now at the database path, with exactly the expected length. If it is not, builds the
 * FileError to report. When the same file is longer or shorter, it estimates how many appended
 * people remain. When another file or none is at the path, it copies the appended records out of
 * the open handle into a new recovery file made by createRecoveryFile beside the database.
 */
#include "records/confirmappend.h"

#include <algorithm>

#include "files/fileview.h"
#include "records/recordformat.h"

namespace raffolo {

namespace {

std::string peopleText(std::int64_t count) {
    return std::to_string(count) + (count == 1 ? " person" : " people");
}

// "<folder>/<stem><tail><extension>" for the database at `path`.
std::string besideWithTail(const std::string& path, const std::string& tail) {
    // Example: "people.dat" with "-recovered" gives "people-recovered.dat". A name with no dot, or
    // only a leading one like ".people", keeps its whole name and gains ".dat".
    const std::string name = fileNameOf(path);
    const std::size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    const std::string extension =
        dot == std::string::npos || dot == 0 ? std::string(".dat") : name.substr(dot);
    return joinPath(folderOf(path), stem + tail + extension);
}

}  // namespace

File createRecoveryFile(FileSystem& files, const std::string& databasePath) {
    // Tries "-recovered", then "-recovered-2", and so on. Any error other than the name already
    // existing is rethrown, and so is the error at k == 99.
    for (int k = 1;; ++k) {
        const std::string tail = k == 1 ? "-recovered" : "-recovered-" + std::to_string(k);
        try {
            return files.open(besideWithTail(databasePath, tail), File::Mode::CreateNew);
        } catch (const FileError& error) {
            if (error.reason() != File::kExistsReason || k == 99) throw;
        }
    }
}

std::optional<FileError> confirmAppended(FileSystem& files, const File& file,
                                         const std::string& path, std::int64_t first,
                                         std::int64_t count, std::int64_t* inFile) {
    if (count <= 0) return std::nullopt;
    std::int64_t held = 0;
    // held is captured by reference, so inFile receives its value at the moment failed is called.
    const auto failed = [&](std::string reason) {
        if (inFile) *inFile = held;
        return FileError("change", files.absolutePath(path), std::move(reason));
    };
    // Byte range of the appended records. Example: first 11 and count 2 at 520 bytes each give
    // from 5200 and end 6240.
    const std::uint64_t from = static_cast<std::uint64_t>(first - 1) * kPersonRecordSize;
    const std::uint64_t end = from + static_cast<std::uint64_t>(count) * kPersonRecordSize;
    const std::string added = "the " + peopleText(count) + " written";
    const std::string records =
        "records " + std::to_string(first) + " to " + std::to_string(first + count - 1);
    try {
        const std::uint64_t now = file.size();
        if (file.isAt(path)) {
            // A file exactly as long as the append left it counts as confirmed.
            if (now == end) return std::nullopt;
            if (now > end) {
                held = count;
                return failed("It was lengthened or written over by another program while "
                                 "people were added to it, so " +
                              added + " (" + records + ") may have been written over");
            }
            // Counts the whole records past first - 1, clamped to 0..count. Example: now 5720
            // gives 11 - 10 = 1 still held.
            held = std::clamp<std::int64_t>(
                static_cast<std::int64_t>(now / kPersonRecordSize) - (first - 1), 0, count);
            return failed("It was cut short or written over by another program while people "
                             "were added to it: of " +
                                 added + " (" + records + "), at most " + std::to_string(held) +
                                 " are still in it");
        }
    } catch (const FileError& error) {
        // When the file cannot be examined, none of the people are counted as held.
        if (inFile) *inFile = 0;
        return error;
    }
    // Another file is at the path now, or none: the people are only in the
    // file this command has open, which goes when it is closed.
    const std::string what = "It was replaced or removed by another program while people were "
                             "added to it, so " +
                             added + " are not in the file there";
    std::string kept;
    try {
        File recovery = createRecoveryFile(files, path);
        kept = files.absolutePath(recovery.path());
        try {
            // Copies only the appended range, rounded down to whole records. Example: available
            // 6000 and from 5200 give 800 bytes, so one 520-byte record is copied.
            const std::uint64_t available = std::min(file.size(), end);
            const std::uint64_t whole =
                available > from ? (available - from) / kPersonRecordSize * kPersonRecordSize : 0;
            copyBetween(file, from, whole, recovery, 0);
            recovery.sync();
            recovery.close();
            if (whole < end - from)
                return failed(what + ". Of them, " + peopleText(static_cast<std::int64_t>(
                                                            whole / kPersonRecordSize)) +
                                     " could still be kept, in \"" + kept +
                                     "\", which can be chosen as a database");
        } catch (const FileError&) {
            // A recovery copy that fails is discarded, and the outer catch reports that nothing
            // could be kept.
            files.discardFile(recovery.path());
            throw;
        }
    } catch (const FileError& error) {
        return failed(what + ", and they could not be kept in a file beside it: " +
                             error.what());
    }
    return failed(what + ". They have been kept in \"" + kept +
                         "\", which can be chosen as a database");
}

}  // namespace raffolo
