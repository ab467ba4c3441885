/*
 * Reads a prize draw back from the draw log and replaces an absent winner. entriesOf gathers one
 * draw's sealed, begin and end entries and its absent and replaced entries; prizeDrawOf turns them
 * into a PrizeDraw, and readPrizeDraw adds names from the database where the logged line still
 * matches. replaceAbsentWinner runs an AbsenceRun in two calls that must come in order. choose
 * reads the draw and picks the next reserve or the next person of the replayed stream. write then
 * logs an absent entry, writes the history record and the stamp, and logs a replaced entry saying
 * whether they were written.
 */
#include "pick/prizedraw.h"

#include <algorithm>
#include <map>
#include <utility>

#include "crypto/crypto.h"
#include "files/fileview.h"
#include "pick/drawjournal.h"
#include "pick/drawlog.h"
#include "pick/drawreplay.h"
#include "pick/resultline.h"
#include "pick/roster.h"
#include "pick/sealeddraw.h"
#include "records/historyrecord.h"
#include "records/personrecord.h"
#include "records/programfiles.h"
#include "records/recordfile.h"
#include "text/datetext.h"
#include "text/fixedtext.h"
#include "text/numbers.h"

namespace raffolo {

namespace {

constexpr std::string_view kAbsentKind = "absent";
constexpr std::string_view kReplacedKind = "replaced";

// "<number> <text>" as a log line holds it after its key.
std::pair<std::int64_t, std::string> numberAndText(std::string_view rest) {
    // With no space, the whole rest is read as the number and the text is empty.
    const std::size_t space = rest.find(' ');
    const std::int64_t number = wholeNumberOf(rest.substr(0, space));
    return {number, space == std::string_view::npos ? std::string()
                                                    : fileTextOfLog(rest.substr(space + 1))};
}

// A log line "<key> <record> <result line>" as the person it names.
DrawnPerson drawnPerson(std::string_view rest) {
    // Only the record and line come from the log; the other fields stay empty until readNames.
    auto [record, line] = numberAndText(rest);
    return DrawnPerson{record, std::move(line), {}, {}, {}};
}

// The lines of `entry` that start with `key` and a space, without it.
std::vector<std::string_view> valuesOf(const DrawLogEntry& entry, std::string_view key) {
    // The key must be followed by a space, so the key "pick" does not take a "pick-date ..." line.
    std::vector<std::string_view> values;
    for (const std::string& text : entry.lines)
        if (text.size() > key.size() && text.compare(0, key.size(), key) == 0 &&
            text[key.size()] == ' ')
            values.push_back(std::string_view(text).substr(key.size() + 1));
    return values;
}

// The entries of one draw of the log, as a prize draw needs them.
struct PrizeDrawEntries {
    // Only the first sealed, begin and end entry of the draw are kept; later ones of the same kind
    // are dropped.
    std::optional<DrawLogEntry> sealed;
    std::optional<DrawLogEntry> begin;
    std::optional<DrawLogEntry> end;
    std::vector<DrawLogEntry> absences;  // absent and replaced, in order
    // The chain of the draw's last entry of any kept kind, from which the draw's current
    // fingerprint is taken.
    std::string lastChain;
};

// The kind predicate keeps batch entries from the callback; entries of other draws are skipped
// inside it.
PrizeDrawEntries entriesOf(FileSystem& files, const std::string& logPath, std::int64_t draw) {
    PrizeDrawEntries found;
    forEachDrawLogEntry(
        files, logPath, [](std::string_view kind) { return kind != "batch"; },
        [&](DrawLogEntry&& entry) {
            if (entry.draw != draw) return;
            // Set before the kind is looked at, so it follows every entry of the draw, including
            // ones not kept.
            found.lastChain = entry.chain;
            if (entry.kind == kSealedEntryKind && !found.sealed) found.sealed = std::move(entry);
            else if (entry.kind == "begin" && !found.begin) found.begin = std::move(entry);
            else if (entry.kind == "end" && !found.end) found.end = std::move(entry);
            else if (entry.kind == kAbsentKind || entry.kind == kReplacedKind)
                found.absences.push_back(std::move(entry));
        });
    return found;
}

// The winners and reserves its end entry lists.
void readDrawn(const DrawLogEntry& end, PrizeDraw& prizeDraw) {
    // Pick lines give each record's result line; award lines then place records under prizes,
    // looking their line up by record, and a record with no pick line gets an empty line.
    std::map<std::int64_t, std::string> lines;
    for (std::string_view pick : valuesOf(end, "pick")) {
        DrawnPerson person = drawnPerson(pick);
        lines[person.record] = std::move(person.line);
    }
    prizeDraw.winners.resize(prizeDraw.list.prizes.size());
    for (std::string_view award : valuesOf(end, "award")) {
        const std::size_t space = award.find(' ');
        const std::int64_t prize = wholeNumberOf(award.substr(0, space));
        const std::int64_t record =
            space == std::string_view::npos ? -1 : wholeNumberOf(award.substr(space + 1));
        // Awards whose prize is outside 1..the number of prizes are skipped, which keeps the index
        // in range; an award without a space gets record -1.
        if (prize < 1 || prize > static_cast<std::int64_t>(prizeDraw.winners.size())) continue;
        prizeDraw.winners[static_cast<std::size_t>(prize - 1)].push_back(
            DrawnPerson{record, lines[record], {}, {}, {}});
    }
    // Reserves keep the order of their lines, which is their rank.
    for (std::string_view reserve : valuesOf(end, "reserve"))
        prizeDraw.reserves.push_back(drawnPerson(reserve));
}

// The absences its entries list, each "absent" entry with the "replaced"
// entry after it; an absence without one was stopped half way
// (`interrupted` when it is the last), and nobody is known to be called.
std::vector<PrizeAbsence> readAbsences(const std::vector<DrawLogEntry>& entries,
                                       bool& interrupted) {
    // Each absent entry opens an absence counted failed until a replaced entry with outcome
    // "replaced" follows. A replaced entry settles the latest absence and clears `interrupted`.
    // For example, absent, replaced (replaced), absent gives two absences, the second failed, with
    // interrupted true.
    std::vector<PrizeAbsence> absences;
    interrupted = false;
    for (const DrawLogEntry& entry : entries) {
        if (entry.kind == kReplacedKind) {
            // A replaced entry before any absent entry changes only the flag.
            if (!absences.empty()) absences.back().failed = entry.value("outcome") != "replaced";
            interrupted = false;
            continue;
        }
        // entriesOf keeps only absent and replaced entries here, so anything that is not a
        // replaced entry is an absent one.
        PrizeAbsence& absence = absences.emplace_back();
        absence.prize = wholeNumberOf(entry.value("prize"));
        absence.absent = drawnPerson(entry.value("absent"));
        absence.reason = fileTextOfLog(entry.value("reason"));
        absence.time = entry.value("time");
        absence.replacement = drawnPerson(entry.value("replacement"));
        const std::string from = entry.value("from");
        // Only reserve replacements set fromReserve; the counts elsewhere treat a value above 0 as
        // a reserve.
        if (from.rfind("reserve ", 0) == 0) absence.fromReserve = wholeNumberOf(from.substr(8));
        absence.failed = true;
        interrupted = true;
    }
    return absences;
}

// Fills in the names of each person the database still holds as drawn.
void readNames(FileSystem& files, const std::string& databasePath, PrizeDraw& prizeDraw) {
    // Without a database path or file, the names stay empty.
    if (databasePath.empty() || !files.fileExists(databasePath)) return;
    const RecordFile database = openPeople(files, databasePath, File::Mode::Read);
    const std::int64_t total = database.wholeRecords();
    const auto named = [&](DrawnPerson& person) {
        if (person.record < 1 || person.record > total) return;
        const PersonRecord record = readPerson(database, person.record);
        // A person is named only when the record's current result line equals the logged one, so a
        // record that has since changed does not lend its names.
        if (resultLine(record) != person.line) return;
        person.firstName = std::string(trimmed(record.field(PersonField::FirstName)));
        person.lastName = std::string(trimmed(record.field(PersonField::LastName)));
        person.city = std::string(trimmed(record.field(PersonField::City)));
    };
    for (auto& prize : prizeDraw.winners)
        for (DrawnPerson& person : prize) named(person);
    for (DrawnPerson& person : prizeDraw.reserves) named(person);
    for (PrizeAbsence& absence : prizeDraw.absences) {
        named(absence.absent);
        named(absence.replacement);
    }
}

// A prize draw read from its entries, and whether its last replacement was
// stopped half way.
std::optional<PrizeDraw> prizeDrawOf(const PrizeDrawEntries& entries, std::int64_t draw,
                                     bool& interrupted) {
    // The begin entry is preferred over the sealed one for the prize list and time; a sealed draw
    // that never began still reads, without a pick date.
    const std::optional<DrawLogEntry>& first = entries.begin ? entries.begin : entries.sealed;
    if (!first) return std::nullopt;
    PrizeDraw prizeDraw;
    prizeDraw.draw = draw;
    prizeDraw.list = prizeListOf(*first);
    // An entry with no prize list is not a prize draw.
    if (prizeDraw.list.empty()) return std::nullopt;
    prizeDraw.time = first->value("time");
    if (entries.begin) prizeDraw.pickDate = entries.begin->value("pick-date");
    if (entries.sealed) prizeDraw.sealFingerprint = sealFingerprint(entries.sealed->chain);
    // Taken from the chain of the draw's last entry, whereas sealFingerprint comes from its sealed
    // entry alone.
    prizeDraw.fingerprint = sealFingerprint(entries.lastChain);
    // One list per prize even before the draw ends, so callers can index winners by prize.
    prizeDraw.winners.resize(prizeDraw.list.prizes.size());
    // Winners, reserves and outcome are known only once the end entry exists.
    if (entries.end) {
        prizeDraw.finished = true;
        prizeDraw.outcome = entries.end->value("outcome");
        readDrawn(*entries.end, prizeDraw);
    }
    prizeDraw.absences = readAbsences(entries.absences, interrupted);
    return prizeDraw;
}

}  // namespace

// A missing log, a missing draw or a draw without prizes each give nullopt.
std::optional<PrizeDraw> readPrizeDraw(FileSystem& files, const std::string& logPath,
                                       std::int64_t draw, const std::string& databasePath) {
    if (!files.fileExists(logPath)) return std::nullopt;
    bool interrupted = false;
    std::optional<PrizeDraw> prizeDraw =
        prizeDrawOf(entriesOf(files, logPath, draw), draw, interrupted);
    if (prizeDraw) readNames(files, databasePath, *prizeDraw);
    return prizeDraw;
}

// Reserves are called in rank order, so the next one sits at the count of written reserve
// replacements; failed ones do not use one up. With 3 reserves and 1 written, it returns
// reserves[1]; with 3 written, it returns nothing.
std::optional<DrawnPerson> nextReserve(const PrizeDraw& prizeDraw) {
    const auto called = std::count_if(
        prizeDraw.absences.begin(), prizeDraw.absences.end(),
        [](const PrizeAbsence& a) { return !a.failed && a.fromReserve > 0; });
    if (called >= static_cast<std::ptrdiff_t>(prizeDraw.reserves.size())) return std::nullopt;
    return prizeDraw.reserves[static_cast<std::size_t>(called)];
}

namespace {

// Marks a winner absent and calls the replacement, a step at a time: choose
// who is called (reading the draw), then log, write and log again.
class AbsenceRun {
public:
    // The log path is made absolute once, so the refusals and the log writes name the same file.
    explicit AbsenceRun(const AbsenceRequest& request)
        : request_(request),
          files_(*request.files),
          logPath_(files_.absolutePath(request.logPath)),
          name_("Draw " + std::to_string(request.draw)) {}

    void choose() {
        // Read before the draw's entries, so write can tell whether anything was appended to the
        // log since.
        logChain_ = lastDrawLogChain(files_, logPath_).value_or(std::string());
        entries_ = entriesOf(files_, logPath_, request_.draw);
        bool interrupted = false;
        std::optional<PrizeDraw> read = prizeDrawOf(entries_, request_.draw, interrupted);
        // refuse throws, so read holds a value after this line.
        if (!read) refuse("The draw log holds no prize draw " + std::to_string(request_.draw));
        prizeDraw_ = std::move(*read);
        // The end entry (winners and seed) and the begin entry (database and replay) are both
        // needed before anyone is replaced.
        if (!prizeDraw_.finished || !entries_.begin)
            refuse(name_ + " has not finished; its winners are not known yet");
        // A replacement stopped before its outcome was logged called nobody
        // when it wrote nothing; otherwise it is for a person to look at.
        if (interrupted && !lastWroteNothing())
            refuse("The last replacement of " + name_ + " was stopped before the log said "
                   "whether it was written; check the draw before calling another person");
        checkRequest();
        absence_.prize = request_.prize;
        absence_.absent = holder();
        absence_.reason = request_.reason;
        // Reserves go first; the stream continues only once every reserve has been called.
        if (const std::optional<DrawnPerson> reserve = nextReserve(prizeDraw_)) {
            absence_.replacement = *reserve;
            absence_.fromReserve = calledFrom(true) + 1;
        } else {
            // The position counts the list's people(), then one past the stream replacements
            // already written: 10 people and 2 written give position 13.
            streamPosition_ = prizeDraw_.list.people() + calledFrom(false) + 1;
            absence_.replacement = fromStream(streamPosition_);
        }
    }

    // Must follow choose, which fills entries_, prizeDraw_ and absence_. The absent entry logs the
    // old stamp and the history position before anything is written, so a run stopped part way can
    // later be judged by lastWroteNothing.
    void write() {
        const std::string databasePath = files_.absolutePath(request_.databasePath);
        // The full path is compared with the database path the begin entry logged.
        if (databasePath != entries_.begin->value("database"))
            refuse(name_ + " was drawn from the database " + entries_.begin->value("database") +
                   ", not " + databasePath);
        RecordFile database = openPeople(files_, request_.databasePath);
        RecordFile history = RecordFile::open(files_, request_.historyPath, kHistoryRecordSize);
        // The replacement must still be the same person at the same record; otherwise the stamp
        // would land on someone the draw did not pick.
        const std::int64_t n = absence_.replacement.record;
        if (n < 1 || n > database.wholeRecords() ||
            resultLine(readPerson(database, n)) != absence_.replacement.line)
            refuse("The database " + databasePath + " no longer holds " +
                   absence_.replacement.line + " at record " + std::to_string(n) +
                   ", so the replacement cannot be stamped");
        // Other copies append to the same history: the record goes at its
        // end as found under the lock, held until it is whole.
        const HistoryAppendLock lock(files_, history);
        // Taken under the lock, so this is the position the record will take.
        const std::int64_t from = nextHistoryRecord(history);
        const PersonRecord person = readPerson(database, n);
        // The stamp before the change goes into the absent entry and is used to undo a failed
        // write.
        StampBytes before{};
        std::copy_n(person.data() + kStampOffset, kStampSize, before.data());
        const HistoryRecord record(person, request_.pickDate);
        absence_.time = utcTimeText();
        DrawLog log(files_, logPath_, request_.flushToDisk);
        // append is given a check that refuses when the log's last chain differs from the one
        // choose saw.
        log.append(request_.draw, kAbsentKind, absentBody(from, before), [this] {
            if (lastDrawLogChain(files_, logPath_).value_or(std::string()) != logChain_)
                refuse("The draw log changed while the replacement was chosen; mark the "
                       "absence again");
        });
        try {
            // History first, then the stamp; a failure in either goes to takeBack, which undoes
            // both.
            history.writeRecords(from, record.data(), 1);
            const StampBytes after = stampedBytes(before, request_.pickDate);
            writeStamp(database, n, after, before);
            if (request_.flushToDisk) {
                history.sync();
                database.sync();
            }
            // Logged last, so a replaced outcome in the log means the record and stamp were
            // written (and synced when asked).
            log.append(request_.draw, kReplacedKind, replacedBody(from, record));
        } catch (const FileError&) {
            // Undo, log a failed outcome with history-records none, then rethrow the original
            // error.
            takeBack(database, history, n, before, from);
            absence_.failed = true;
            try {
                log.append(request_.draw, kReplacedKind, replacedBody(0, record));
            } catch (const FileError&) {
                // The absent entry alone says nobody was confirmed called.
            }
            throw;
        }
    }

    const PrizeAbsence& absence() const { return absence_; }

private:
    // Every refusal is a FileError of kind Refused naming the log.
    [[noreturn]] void refuse(const std::string& reason) const {
        throw FileError("replace an absent winner in", logPath_, reason,
                        FileError::Kind::Refused);
    }

    // The reason must be non-blank and a single line, since it is logged as one reason line; the
    // prize must be within the draw's list.
    void checkRequest() const {
        if (trimmed(request_.reason).empty())
            refuse("An absent winner is marked with a reason; none was given");
        if (request_.reason.find_first_of("\r\n") != std::string::npos)
            refuse("The reason holds a line break; it must be one line");
        if (request_.prize < 1 ||
            request_.prize > static_cast<std::int64_t>(prizeDraw_.list.prizes.size()))
            refuse(name_ + " has no prize " + std::to_string(request_.prize));
    }

    // The person now holding prize `prize` at record `absentRecord`: a
    // winner, or the replacement of one, not marked absent.
    DrawnPerson holder() const {
        // Starts from the prize's winners and applies each written replacement for that prize in
        // log order; a failed absence leaves its holder in place.
        std::vector<DrawnPerson> holders =
            prizeDraw_.winners[static_cast<std::size_t>(request_.prize - 1)];
        for (const PrizeAbsence& a : prizeDraw_.absences) {
            if (a.failed || a.prize != request_.prize) continue;
            for (DrawnPerson& p : holders)
                if (p.record == a.absent.record) p = a.replacement;
        }
        for (const DrawnPerson& p : holders)
            if (p.record == request_.absentRecord) return p;
        // When the record holds no prize now, a written absence naming it gives the more precise
        // refusal.
        for (const PrizeAbsence& a : prizeDraw_.absences)
            if (!a.failed && a.absent.record == request_.absentRecord)
                refuse("Record " + std::to_string(request_.absentRecord) + ", " + a.absent.line +
                       ", is already marked absent in " + name_);
        refuse("Record " + std::to_string(request_.absentRecord) + " holds no prize " +
               std::to_string(request_.prize) + " of " + name_ + " now");
    }

    // The replacements written so far from the reserves, or from the stream.
    std::int64_t calledFrom(bool reserves) const {
        // Counts written replacements only; fromReserve above 0 marks a reserve.
        return std::count_if(prizeDraw_.absences.begin(), prizeDraw_.absences.end(),
                             [reserves](const PrizeAbsence& a) {
                                 return !a.failed && (a.fromReserve > 0) == reserves;
                             });
    }

    bool lastWroteNothing();
    DrawnPerson fromStream(std::int64_t position);
    std::string absentBody(std::int64_t historyFrom, const StampBytes& before) const;
    std::string replacedBody(std::int64_t historyFrom, const HistoryRecord& record) const;
    void writeStamp(RecordFile& database, std::int64_t n, const StampBytes& after,
                    const StampBytes& before);
    void takeBack(RecordFile& database, RecordFile& history, std::int64_t n,
                  const StampBytes& before, std::int64_t from);

    // Held by reference, so the request must outlive the run, as it does in replaceAbsentWinner.
    const AbsenceRequest& request_;
    FileSystem& files_;
    const std::string logPath_;  // full
    const std::string name_;     // "Draw N"
    std::string logChain_;       // of the log's last entry when the draw was read
    // entries_, prizeDraw_ and absence_ are filled by choose and read by write.
    PrizeDrawEntries entries_;
    PrizeDraw prizeDraw_;
    PrizeAbsence absence_;
    std::int64_t streamPosition_ = 0;  // when the stream is continued
};

// True when the last absence, logged without its outcome, left the person
// it called unstamped and the history without its record.
bool AbsenceRun::lastWroteNothing() {
    // Called only when interrupted is set, so the last entry of absences is an absent entry.
    // Nothing was written when the entry has exactly one stamp line and a history-from of at least
    // 1, the logged old stamp still stands, and the history holds fewer than history-from records.
    const DrawLogEntry& absent = entries_.absences.back();
    const std::vector<std::string_view> stamps = valuesOf(absent, "stamp");
    const std::int64_t from = wholeNumberOf(absent.value("history-from"));
    // Anything unreadable counts as written, which leaves the case for a person to look at.
    if (stamps.size() != 1 || from < 1) return false;
    const std::size_t space = stamps[0].find(' ');
    const std::int64_t n = wholeNumberOf(stamps[0].substr(0, space));
    StampBytes logged{};
    if (space == std::string_view::npos ||
        !fromHex(stamps[0].substr(space + 1), reinterpret_cast<unsigned char*>(logged.data()),
                 kStampSize))
        return false;
    const RecordFile database = openPeople(files_, request_.databasePath, File::Mode::Read);
    if (n < 1 || n > database.wholeRecords()) return false;
    StampBytes now{};
    const PersonRecord person = readPerson(database, n);
    std::copy_n(person.data() + kStampOffset, kStampSize, now.data());
    // A stamp that differs from the logged old value means the person was stamped.
    if (now != logged) return false;
    // No history file means no record was appended.
    if (!files_.fileExists(request_.historyPath)) return true;
    return RecordFile::open(files_, request_.historyPath, kHistoryRecordSize, File::Mode::Read)
               .wholeRecords() < from;
}

// Replays the draw with the seed its end entry logged, asking for `position` people; the last of
// them is the one called, and fewer than `position` means nobody is left.
DrawnPerson AbsenceRun::fromStream(std::int64_t position) {
    DrawSeed seed{};
    fromHex(entries_.end->value("seed"), seed.data(), seed.size());
    const ReplayedDraw replayed = replayAsDrawn(files_, logPath_, request_.databasePath,
                                                *entries_.begin, seed, position);
    if (!replayed.problem.empty()) refuse(replayed.problem);
    if (static_cast<std::int64_t>(replayed.records.size()) < position)
        refuse("Nobody is left to call: every eligible person of " + name_ +
               " has been drawn");
    return DrawnPerson{replayed.records.back(), replayed.lines.back(), {}, {}, {}};
}

// One key and value per line. The stamp line carries the record and its stamp bytes in hex before
// the change, and history-from gives the position the record will take.
std::string AbsenceRun::absentBody(std::int64_t historyFrom, const StampBytes& before) const {
    const DrawnPerson& absent = absence_.absent;
    const DrawnPerson& called = absence_.replacement;
    std::string body;
    body += "time " + absence_.time + "\n";
    body += "prize " + std::to_string(absence_.prize) + "\n";
    body += "absent " + std::to_string(absent.record) + " " + logText(absent.line) + "\n";
    body += "reason " + logText(absence_.reason) + "\n";
    body += "replacement " + std::to_string(called.record) + " " + logText(called.line) + "\n";
    // Either "from reserve <rank>" or "from stream <position>", the same texts ReplacementWalk
    // derives.
    body += absence_.fromReserve > 0 ? "from reserve " + std::to_string(absence_.fromReserve) + "\n"
                                     : "from stream " + std::to_string(streamPosition_) + "\n";
    body += "pick-date " + request_.pickDate + "\n";
    body += "history-from " + std::to_string(historyFrom) + "\n";
    body += "stamp " + std::to_string(called.record) + " " +
            toHex(reinterpret_cast<const unsigned char*>(before.data()), kStampSize) + "\n";
    return body;
}

// `historyFrom` 0: nothing was written.
std::string AbsenceRun::replacedBody(std::int64_t historyFrom, const HistoryRecord& record) const {
    // When historyFrom is 0, nothing is hashed into the digest.
    Sha256 digest;
    if (historyFrom > 0) digest.update(record.data(), kHistoryRecordSize);
    std::string body;
    body += historyFrom > 0 ? "outcome replaced\n" : "outcome failed\n";
    // A written record is logged as a range of one, for example 42-42.
    body += historyFrom > 0 ? "history-records " + std::to_string(historyFrom) + "-" +
                                  std::to_string(historyFrom) + "\n"
                            : std::string("history-records none\n");
    body += "history-digest " + toHex(digest.finish()) + "\n";
    return body;
}

void AbsenceRun::writeStamp(RecordFile& database, std::int64_t n, const StampBytes& after,
                            const StampBytes& before) {
    // Record n starts at (n - 1) times the record size; for example, record 1's stamp sits at
    // kStampOffset.
    const std::uint64_t at = static_cast<std::uint64_t>(n - 1) * kPersonRecordSize + kStampOffset;
    try {
        // If the write throws, the old bytes are put back where possible and the first error is
        // rethrown.
        database.file().writeAt(at, after.data(), kStampSize);
    } catch (const FileError&) {
        try {
            database.file().restoreAt(at, before.data(), kStampSize);
        } catch (const FileError&) {
            // The first failure is the one worth reporting.
        }
        throw;
    }
}

// After a failure: the stamp as it was, and the history record cut off.
void AbsenceRun::takeBack(RecordFile& database, RecordFile& history, std::int64_t n,
                          const StampBytes& before, std::int64_t from) {
    // Each undo is tried on its own, so a failed stamp restore still lets the history record be
    // withdrawn; errors here are swallowed because the caller rethrows the original one.
    try {
        const std::uint64_t at =
            static_cast<std::uint64_t>(n - 1) * kPersonRecordSize + kStampOffset;
        database.file().restoreAt(at, before.data(), kStampSize);
    } catch (const FileError&) {
        // The first failure is the one worth reporting.
    }
    try {
        history.withdraw(from);
    } catch (const FileError&) {
    }
}

}  // namespace

// choose and then write; any refusal or file error leaves as a FileError.
PrizeAbsence replaceAbsentWinner(const AbsenceRequest& request) {
    AbsenceRun run(request);
    run.choose();
    run.write();
    return run.absence();
}

}  // namespace raffolo
