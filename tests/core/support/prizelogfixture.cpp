/*
 * Produces prize draw logs for tests in two ways and makes tampered copies of them. PrizeDrawLog
 * writes a log entry by entry through DrawLog, replaying the draw from a fixed seed over a
 * 40-person database and appending history records itself. HonestPrizeDraw uses it for one run
 * followed by a series of absences, some of them failed or stopped. ProgramPrizeDraw gets the same
 * draw from runPick and replaceAbsentWinner, optionally sealed first. dishonestEdits takes either
 * one's facts and returns edited logs, each with a name and the text expected about it.
 */
#include "prizelogfixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "crypto/crypto.h"
#include "files/filesystem.h"
#include "pick/drawcheck.h"
#include "pick/drawjournal.h"
#include "pick/drawlog.h"
#include "pick/randompick.h"
#include "pick/resultline.h"
#include "pick/prizedraw.h"
#include "pick/sealeddraw.h"
#include "records/historyrecord.h"
#include "records/personrecord.h"
#include "drawfixture.h"
#include "peoplefixture.h"

namespace raffolo::testing {

namespace {

constexpr const char* kPickDate = "12-13-2026";

// `text` with its first `from` after `after` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to,
                     const std::string& after = "") {
    // The search for `from` starts where `after` is first found; an empty `after` starts it at 0,
    // and an `after` that is not found leaves the text unchanged. With `after` "draw 1 begin",
    // only the run's prize line changes, not the seal's.
    const std::size_t at = text.find(from, text.find(after));
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The folder of `folder` with a database of 40 people in it.
std::string withPeople(const TempFolder& folder) {
    // The 40 people are Q1 to Q40.
    writePeople(folder.file("people2.dat"), numberedPeople(40, "Q"));
    return folder.path().string();
}

// `log` with its first entry, a begin entry, sealed in advance: a sealed
// entry with its values, and the begin entry of the run with the public
// value 5 typed, its prize named `runPrize` instead of `sealedPrize`.
std::string sealedFirst(const std::string& log, const std::string& sealedPrize,
                        const std::string& runPrize) {
    // find("\nchain ") + 1 is the start of the first chain line; `end` is just past that line's
    // newline, taken as the end of the first entry.
    const std::size_t end = log.find('\n', log.find("\nchain ") + 1) + 1;
    // Both the seal and the run are copies of this begin entry, with the algorithm name changed to
    // the sealed one.
    const std::string begin = replaced(log.substr(0, end), kDrawAlgorithmName,
                                       kSealedAlgorithmName);
    // The seal copy gains the public source and number lines before its commitment.
    const std::string seal =
        replaced(replaced(begin, "draw 1 begin", "draw 1 sealed"), "\ncommitment ",
                 "\npublic-source the club's lottery\npublic-numbers 1\ncommitment ");
    // The run copy gains a typed public value instead, and its prize line differs from the seal's.
    const std::string run = replaced(replaced(begin, "\ncommitment ", "\npublic-value 5./\ncommitment "),
                                     sealedPrize, runPrize);
    // The seal and the run replace the first entry; the rest of the log follows unchanged.
    return seal + run + log.substr(end);
}

std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// The database bytes are read once here; total_ is their whole-record count, 40 for the withPeople
// database.
PrizeDrawLog::PrizeDrawLog(std::string folder, PrizeList list, const DrawSeed& seed)
    : folder_(std::move(folder)), list_(std::move(list)), seed_(seed),
      records_(bytesOf(folder_ + "/people2.dat")),
      total_(static_cast<std::int64_t>(records_.size() / kPersonRecordSize)) {}

std::string PrizeDrawLog::log() const { return folder_ + "/draws.log"; }
std::string PrizeDrawLog::history() const { return folder_ + "/history.dat"; }

std::vector<std::int64_t> PrizeDrawLog::accepted(std::int64_t count) const {
    // Replays the draw from seed_ and returns up to `count` accepted record numbers; markAbsent
    // takes the last of a longer replay as the stream's next person.
    return replayDraw(seed_, records_.data(), total_, count, missesBeforeSurvey(total_), count);
}

std::string PrizeDrawLog::personLine(std::int64_t n) const {
    PersonRecord person;
    // Record numbers are 1-based: record n starts at (n - 1) * kPersonRecordSize, so record 3
    // starts at twice the record size.
    std::copy_n(records_.data() + (n - 1) * kPersonRecordSize, kPersonRecordSize, person.data());
    return resultLine(person);
}

std::string PrizeDrawLog::line(std::int64_t n) const { return logText(personLine(n)); }

// Appends record n's history record; returns its bytes.
std::string PrizeDrawLog::appendHistory(std::int64_t n) {
    PersonRecord person;
    std::copy_n(records_.data() + (n - 1) * kPersonRecordSize, kPersonRecordSize, person.data());
    const HistoryRecord record(person, kPickDate);
    const std::string bytes(record.data(), kHistoryRecordSize);
    // Appends straight to the history file, not through the program's file layer.
    std::ofstream(history(), std::ios::binary | std::ios::app) << bytes;
    return bytes;
}

std::int64_t PrizeDrawLog::run() {
    // asked is every prize's winners plus the reserves: with Car 1, Bike 2, Book 3 and 2 reserves
    // it is 8.
    std::int64_t asked = list_.reserves;
    for (const Prize& prize : list_.prizes) asked += prize.winners;
    const std::vector<std::int64_t> drawn = accepted(asked);
    // The history's record count before this run gives both history-before and the start of
    // history-records.
    const std::int64_t before = std::filesystem::exists(history())
                                    ? std::filesystem::file_size(history()) / kHistoryRecordSize
                                    : 0;
    std::string begin = "time 2026-12-13T12:00:00Z\nprogram Raffolo test\nalgorithm " +
                        std::string(kDrawAlgorithmName) + "\ndatabase " + folder_ +
                        "/people2.dat\nhistory " + history() + "\nrecords " +
                        std::to_string(total_) + "\nsurvey-after " +
                        std::to_string(missesBeforeSurvey(total_)) + "\ndigest " +
                        toHex(drawDigest(records_.data(), total_)) + "\nasked " +
                        std::to_string(asked) + "\n";
    for (const Prize& prize : list_.prizes)
        begin += "prize " + std::to_string(prize.winners) + " " + prize.name + "\n";
    begin += "reserves " + std::to_string(list_.reserves) + "\nhistory-before " +
             std::to_string(before) + "\npick-date " + kPickDate + "\ncommitment " +
             seedCommitment(seed_) + "\n";
    // Each method opens its own DrawLog on the same log; draw_ keeps the number beginDraw returns
    // so later entries go to the same draw.
    DrawLog drawLog(systemFiles(), log(), false);
    draw_ = drawLog.beginDraw("begin", begin);
    std::string picks;
    std::string awards;
    std::string history;
    std::size_t at = 0;
    // Winners are taken from the drawn list in prize order: drawn[0] gets prize 1, drawn[1] and
    // drawn[2] prize 2, and drawn[3] to drawn[5] prize 3. The check on `at` stops early if fewer
    // were drawn.
    for (std::size_t p = 0; p < list_.prizes.size(); ++p)
        for (std::int64_t w = 0; w < list_.prizes[p].winners && at < drawn.size(); ++w, ++at) {
            winners_.push_back(drawn[at]);
            picks += "pick " + std::to_string(drawn[at]) + " " + line(drawn[at]) + "\n";
            awards += "award " + std::to_string(p + 1) + " " + std::to_string(drawn[at]) + "\n";
            history += appendHistory(drawn[at]);
        }
    std::string reserves;
    // Whatever follows the winners becomes the reserves, here drawn[6] and drawn[7].
    for (; at < drawn.size(); ++at) {
        reserves_.push_back(drawn[at]);
        reserves += "reserve " + std::to_string(drawn[at]) + " " + line(drawn[at]) + "\n";
    }
    const auto count = static_cast<std::int64_t>(winners_.size());
    // The outcome is "ran out" when the replay gave fewer than asked. history-records runs from
    // before + 1 to before + count, and history-digest hashes the bytes appended by this run.
    drawLog.append(draw_, "end",
                   "seed " + toHex(seed_.data(), seed_.size()) + "\noutcome " +
                       (static_cast<std::int64_t>(drawn.size()) == asked ? "all picked"
                                                                         : "ran out") +
                       "\npicked " + std::to_string(count) + "\n" + picks + reserves + awards +
                       "history-records " + std::to_string(before + 1) + "-" +
                       std::to_string(before + count) + "\nhistory-digest " +
                       toHex(sha256(history)) + "\n");
    return draw_;
}

std::int64_t PrizeDrawLog::markAbsent(std::int64_t prize, std::int64_t absent, Ending ending) {
    // called_ counts completed replacements; while reserves remain, the next replacement is
    // reserves_[called_], written as "reserve called_ + 1".
    const auto fromReserves = static_cast<std::size_t>(called_);
    std::int64_t replacement = 0;
    std::string from;
    if (fromReserves < reserves_.size()) {
        replacement = reserves_[fromReserves];
        from = "reserve " + std::to_string(fromReserves + 1);
    } else {
        // The stream continued past the winners and every reserve.
        const std::int64_t position = static_cast<std::int64_t>(winners_.size()) + called_ + 1;
        replacement = accepted(position).back();
        from = "stream " + std::to_string(position);
    }
    // The replacement's history record will be the next one, hence the current count plus one.
    const std::int64_t historyFrom =
        static_cast<std::int64_t>(std::filesystem::file_size(history()) / kHistoryRecordSize) + 1;
    DrawLog drawLog(systemFiles(), log(), false);
    // The stamp line hex-encodes kStampSize bytes at kStampOffset within the replacement's record.
    drawLog.append(draw_, "absent",
                   "time 2026-12-13T12:30:00Z\nprize " + std::to_string(prize) + "\nabsent " +
                       std::to_string(absent) + " " + line(absent) + "\nreason not in the room\n" +
                       "replacement " + std::to_string(replacement) + " " + line(replacement) +
                       "\nfrom " + from + "\npick-date " + kPickDate + "\nhistory-from " +
                       std::to_string(historyFrom) + "\nstamp " + std::to_string(replacement) +
                       " " + toHex(reinterpret_cast<const unsigned char*>(records_.data()) +
                                       (replacement - 1) * kPersonRecordSize + kStampOffset,
                                   kStampSize) +
                       "\n");
    // A stopped ending leaves the absent entry with no replaced entry after it.
    if (ending == Ending::Stopped) return replacement;
    // A failed ending logs no history and the digest of empty input; like a stopped one, it leaves
    // called_ unchanged, so the next call offers the same replacement.
    if (ending == Ending::Failed) {
        drawLog.append(draw_, "replaced",
                       "outcome failed\nhistory-records none\nhistory-digest " +
                           toHex(sha256(std::string())) + "\n");
        return replacement;
    }
    const std::string bytes = appendHistory(replacement);
    drawLog.append(draw_, "replaced",
                   "outcome replaced\nhistory-records " + std::to_string(historyFrom) + "-" +
                       std::to_string(historyFrom) + "\nhistory-digest " + toHex(sha256(bytes)) +
                       "\n");
    // Only a completed replacement advances called_ to the next reserve or stream position.
    ++called_;
    return replacement;
}

// Draws 8 people for Car, Bike and Book with 2 reserves. The fifth winner, who holds Book, is
// marked absent, and then the person called for them. The first winner is then marked absent three
// times: failed, stopped and completed. `called` holds the completed replacements: reserve 1,
// reserve 2, and the stream's ninth.
HonestPrizeDraw::HonestPrizeDraw()
    : draw(withPeople(folder), {{{"Car", 1}, {"Bike", 2}, {"Book", 3}}, 2}, fixedDrawSeed(5)) {
    draw.run();
    const std::vector<std::int64_t> w = draw.winners();
    called.push_back(draw.markAbsent(3, w[4]));
    called.push_back(draw.markAbsent(3, called[0]));
    draw.markAbsent(1, w[0], PrizeDrawLog::Ending::Failed);
    draw.markAbsent(1, w[0], PrizeDrawLog::Ending::Stopped);
    called.push_back(draw.markAbsent(1, w[0]));
}

// The line function captures `this`, so the facts must not outlive this HonestPrizeDraw.
PrizeDrawFacts HonestPrizeDraw::facts() const {
    return {bytesOf(draw.log()), draw.winners(), draw.reserves(), called,
            [this](std::int64_t n) { return draw.line(n); }};
}

// Runs the same prize list through runPick on a fresh 40-person database; when `sealed` is set,
// the draw is sealed first with its own seed and the run is given a public value.
ProgramPrizeDraw::ProgramPrizeDraw(bool sealed) {
    const std::string database = withPeople(folder);
    const PrizeList list{{{"Car", 1}, {"Bike", 2}, {"Book", 3}}, 2};
    PickRequest request{folder.file("people2.dat"), folder.file("history.dat"), list.people(),
                        kPickDate, fixedDrawSeed(5)};
    request.logPath = folder.file("draws.log");
    request.prizes = list;
    if (sealed) {
        SealRequest seal{request.databasePath, request.historyPath, request.logPath,
                         list.people(), "the club's lottery", 3, fixedDrawSeed(11)};
        seal.prizes = list;
        request.sealedDraw = sealDraw(seal).draw;
        request.publicValue = "3 12 34";
    }
    PersonRecord current;
    const PickOutcome outcome = runPick(request, current, [](const std::string&) {});
    const std::optional<PrizeDraw> drawn =
        readPrizeDraw(systemFiles(), request.logPath, outcome.draw, request.databasePath);
    // If the log cannot be read back as a prize draw, the facts stay empty and no absence is
    // recorded.
    if (!drawn) return;
    for (const std::vector<DrawnPerson>& prize : drawn->winners)
        for (const DrawnPerson& person : prize) facts.winners.push_back(person.record);
    for (const DrawnPerson& person : drawn->reserves) facts.reserves.push_back(person.record);
    // Each absence goes through replaceAbsentWinner with flushToDisk off and adds the
    // replacement's record number to `called`.
    const auto absent = [&](std::int64_t prize, std::int64_t record) {
        AbsenceRequest absence{request.logPath, request.databasePath, request.historyPath,
                               outcome.draw, prize, record, "not in the room", kPickDate};
        absence.flushToDisk = false;
        facts.called.push_back(replaceAbsentWinner(absence).replacement.record);
    };
    // These are the same three absences as in HonestPrizeDraw, without its failed and stopped
    // attempts.
    absent(3, facts.winners[4]);
    absent(3, facts.called[0]);
    absent(1, facts.winners[0]);
    facts.log = bytesOf(request.logPath);
    const std::string records = bytesOf(request.databasePath);
    // The database bytes are captured by value, so `line` needs neither this object nor the files
    // afterwards.
    facts.line = [records](std::int64_t n) {
        PersonRecord person;
        std::copy_n(records.data() + (n - 1) * kPersonRecordSize, kPersonRecordSize,
                    person.data());
        return logText(resultLine(person));
    };
}

// The edits index into the facts, so these need at least five winners, two reserves and one called
// person.
std::vector<PrizeLogEdit> dishonestEdits(const PrizeDrawFacts& draw) {
    const std::string& log = draw.log;
    const std::vector<std::int64_t>& w = draw.winners;
    const std::vector<std::int64_t>& r = draw.reserves;
    const auto rec = [](std::int64_t n) { return std::to_string(n); };
    const std::string firstReserve = "reserve " + rec(r[0]) + " " + draw.line(r[0]) + "\n";
    // Each entry changes one fact of the log and carries the text a check of it is expected to
    // give.
    std::vector<PrizeLogEdit> edits = {
        {"the second reserve called in place of the first",
         replaced(replaced(log, "replacement " + rec(r[0]) + " " + draw.line(r[0]),
                           "replacement " + rec(r[1]) + " " + draw.line(r[1])),
                  "from reserve 1", "from reserve 2"),
         "the replacement for \"" + draw.line(w[4]) + "\" at line "},
        {"an award moved to another prize",
         replaced(log, "award 2 " + rec(w[1]) + "\n", "award 3 " + rec(w[1]) + "\n"),
         "its award line for record " + rec(w[1]) + " (\"" + draw.line(w[1]) +
             "\") gives it prize 3, but as its 2nd winner it takes prize 2 (\"Bike\")."},
        {"a reserve made a winner",
         replaced(replaced(log, firstReserve, ""), "award 1",
                  "pick " + rec(r[0]) + " " + draw.line(r[0]) + "\naward 1", "draw 1 end")
             .replace(log.find("picked 6"), 8, "picked 7"),
         "record " + rec(r[0]) + " (\"" + draw.line(r[0]) + "\"), its 7th pick, is a reserve."},
        {"a replacement said to come from the stream",
         replaced(log, "from reserve 1", "from stream 9"),
         "says the replacement comes from stream 9; the next in line comes from reserve 1."},
        {"an absent winner of another prize",
         replaced(log, "prize 3\nabsent", "prize 2\nabsent"),
         "absent, but they do not hold prize 2 (\"Bike\") now."},
        {"a winner marked absent twice",
         replaced(log, "absent " + rec(draw.called[0]) + " " + draw.line(draw.called[0]),
                  "absent " + rec(w[4]) + " " + draw.line(w[4]), "draw 1 replaced"),
         "absent, but they were marked absent before."},
        {"a prize list that does not add up to what was asked",
         replaced(log, "prize 3 Book", "prize 4 Book"),
         "asks for 8 people, but its prizes have 7 winners and 2 reserves."},
        {"the last replacement's replaced entry removed",
         log.substr(0, log.rfind("draw 1 replaced\n")),
         "has no replaced entry after it: the replacement never finished."},
        {"a sealed prize list changed at the run",
         log.rfind("draw 1 sealed\n", 0) == 0
             ? replaced(log, "prize 3 Book", "prize 3 Books", "draw 1 begin")
             : sealedFirst(log, "prize 3 Book", "prize 3 Books"),
         "its run does not match its seal: the seal has the prizes \"prize 1 Car; prize 2 Bike; "
         "prize 3 Book; reserves 2\", the run \"prize 1 Car; prize 2 Bike; prize 3 Books; "
         "reserves 2\"."},
    };
    // This edit is added only when the log holds a failed replacement, as HonestPrizeDraw's does.
    if (log.find("outcome failed\n") != std::string::npos)
        edits.push_back({"a failed replacement made to call its person",
                         replaced(log, "outcome failed\nhistory-records none",
                                  "outcome replaced\nhistory-records none"),
                         "absent, but they were marked absent before."});
    // Every edited log goes through rechained before it is returned.
    for (PrizeLogEdit& edit : edits) edit.log = rechained(edit.log);
    return edits;
}

}  // namespace raffolo::testing
