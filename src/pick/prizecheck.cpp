/*
 * Checks a prize draw's log against its own prize list. loggedPrizes reads the prize and reserves
 * lines of a draw's first entry and requires winners plus reserves to equal what was asked.
 * readReserves and awardsProblem test the end entry's reserve and award lines against the winners.
 * replacementsOf walks the absences in order through a ReplacementWalk, which keeps each prize's
 * current holders, the records marked absent, and how many replacements came from reserves and how
 * many from the stream. Each check returns its first problem as a sentence, or empty when there is
 * none.
 */
#include "pick/prizecheck.h"

#include <algorithm>
#include <set>

#include "text/numbers.h"

namespace raffolo {

// Teens keep "th": 11 gives "11th" and 112 gives "112th", while 21 gives "21st" and 102 gives
// "102nd".
std::string ordinal(std::int64_t n) {
    const char* suffix = "th";
    if (n % 100 < 11 || n % 100 > 13) {
        if (n % 10 == 1) suffix = "st";
        if (n % 10 == 2) suffix = "nd";
        if (n % 10 == 3) suffix = "rd";
    }
    return std::to_string(n) + suffix;
}

namespace {

// "<number> <text>" into its two parts; false when it is not one.
bool numberAndText(std::string_view value, std::int64_t& number, std::string& text) {
    // Splits at the first space only, so the text part may itself hold spaces; a number that does
    // not read as positive, or an empty text, makes the pair unreadable.
    const std::size_t space = value.find(' ');
    if (space == std::string_view::npos) return false;
    number = wholeNumberOf(value.substr(0, space));
    text = std::string(value.substr(space + 1));
    return number > 0 && !text.empty();
}

// Two log mentions name the same person only when the record number and the logged result line
// both match; the same record with a different line counts as someone else.
bool samePerson(const LoggedPerson& a, const LoggedPerson& b) {
    return a.record == b.record && a.line == b.line;
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// Prizes count from 1, so prize p names prizes[p - 1]; callers pass only numbers already checked
// or given by prizeOf.
std::string prizeName(const PrizeList& list, std::int64_t prize) {
    return "prize " + std::to_string(prize) + " (" +
           quoted(list.prizes[static_cast<std::size_t>(prize - 1)].name) + ")";
}

}  // namespace

// Every prize line adds an entry, even an unreadable one, so list positions stay aligned with
// prize numbers; only the first reserves line is read. The final test needs asked = winners +
// reserves: for example, prizes of 1 and 3 winners with reserves 2 need asked 6.
LoggedPrizes loggedPrizes(const DrawLogEntry& entry) {
    LoggedPrizes prizes;
    bool reserves = false;
    for (const std::string& line : entry.lines) {
        if (line.rfind("prize ", 0) == 0) {
            prizes.prizeDraw = true;
            prizes.lines.push_back(line);
            Prize prize;
            // Only the first unreadable prize line is reported; later ones still add their entry.
            if (!numberAndText(std::string_view(line).substr(6), prize.winners, prize.name) &&
                prizes.problem.empty())
                prizes.problem = "has the prize line " + quoted(line) +
                                 ", which is no number of winners and a name";
            prizes.list.prizes.push_back(std::move(prize));
        } else if (line.rfind("reserves ", 0) == 0 && !reserves) {
            // A reserves line alone marks the entry as a prize draw, so a reserves line without
            // any prize is reported below.
            reserves = prizes.prizeDraw = true;
            prizes.lines.push_back(line);
            prizes.list.reserves = wholeNumberOf(std::string_view(line).substr(9));
        }
    }
    // An entry with neither kind of line is no prize draw and has no problem; a problem with the
    // lines themselves is kept instead of being replaced by the count test.
    if (!prizes.prizeDraw || !prizes.problem.empty()) return prizes;
    const std::int64_t asked = wholeNumberOf(entry.value("asked"));
    // The tests run in this order: no prize, then a missing or negative reserves count, then the
    // total. winners > asked is tested first, so asked - winners is never negative when it is
    // compared.
    if (prizes.list.prizes.empty())
        prizes.problem = "has a reserves line but no prize";
    else if (!reserves || prizes.list.reserves < 0)
        prizes.problem = "has prizes but no readable reserves line";
    else if (const std::int64_t winners = prizes.list.winners();
             winners > asked || asked - winners != prizes.list.reserves)
        prizes.problem = "asks for " + std::to_string(asked) + " people, but its prizes have " +
                         std::to_string(winners) + " winners and " +
                         std::to_string(prizes.list.reserves) + " reserves";
    return prizes;
}

// Appends to `reserves` without clearing it, in line order, which is rank order; on a damaged line
// it returns false at once, keeping the reserves read before it.
bool readReserves(const DrawLogEntry& end, std::vector<LoggedPerson>& reserves) {
    for (const std::string& line : end.lines) {
        if (line.rfind("reserve ", 0) != 0) continue;
        LoggedPerson person;
        if (!numberAndText(std::string_view(line).substr(8), person.record, person.line))
            return false;
        reserves.push_back(std::move(person));
    }
    return true;
}

// The counts come first, then the award lines, which must match the winners one by one in order,
// each naming the i-th winner's record and the prize that prizeOf gives that place.
std::string awardsProblem(const DrawLogEntry& end, const PrizeList& list,
                          const std::vector<LoggedPerson>& winners,
                          const std::vector<LoggedPerson>& reserves) {
    const auto prizeWinners = static_cast<std::size_t>(list.winners());
    // winners[prizeWinners] is the first surplus winner, in range because the size exceeds
    // prizeWinners.
    if (winners.size() > prizeWinners)
        return "it lists " + std::to_string(winners.size()) + " winners, but its prizes have " +
               std::to_string(prizeWinners) + ": record " +
               std::to_string(winners[prizeWinners].record) + " (" +
               quoted(winners[prizeWinners].line) + "), its " +
               ordinal(static_cast<std::int64_t>(prizeWinners) + 1) + " pick, is a reserve.";
    // Fewer winners than places is no problem by itself; it becomes one when reserves are listed
    // too, since reserves come only after every prize is drawn.
    if (winners.size() < prizeWinners && !reserves.empty())
        return "it lists reserves, but only " + std::to_string(winners.size()) +
               " winners for its prizes' " + std::to_string(prizeWinners) + ": record " +
               std::to_string(reserves.front().record) + " (" + quoted(reserves.front().line) +
               "), its 1st reserve, is a winner.";
    // i counts the award lines read so far, which is also the index of the winner the next award
    // line must name.
    std::size_t i = 0;
    for (const std::string& line : end.lines) {
        if (line.rfind("award ", 0) != 0) continue;
        std::int64_t prize = 0;
        std::string record;
        // Award lines hold the prize number first and the record second.
        if (!numberAndText(std::string_view(line).substr(6), prize, record))
            return "its award line " + quoted(line) + " is damaged.";
        if (i >= winners.size())
            return "it lists more award lines than its " + std::to_string(winners.size()) +
                   " winners.";
        const LoggedPerson& winner = winners[i];
        // The record is read as a number only for the comparison, so the message quotes it as
        // logged.
        if (wholeNumberOf(record) != winner.record)
            return "its " + ordinal(static_cast<std::int64_t>(i) + 1) + " award line names record " +
                   record + ", but its " + ordinal(static_cast<std::int64_t>(i) + 1) +
                   " winner is record " + std::to_string(winner.record) + ".";
        // The prize a place earns comes from the list, not from the line, so a line with the right
        // record but another prize is still a problem.
        const std::int64_t place = prizeOf(list, static_cast<std::int64_t>(i) + 1);
        if (prize != place)
            return "its award line for record " + std::to_string(winner.record) + " (" +
                   quoted(winner.line) + ") gives it prize " + std::to_string(prize) +
                   ", but as its " + ordinal(static_cast<std::int64_t>(i) + 1) +
                   " winner it takes " + prizeName(list, place) + ".";
        ++i;
    }
    // Fewer award lines than winners can only be seen here, after the loop.
    if (i != winners.size())
        return "it lists " + std::to_string(i) + " award lines for its " +
               std::to_string(winners.size()) + " winners.";
    return {};
}

namespace {

// Who is next in line for a replacement, and where they come from.
struct NextInLine {
    // False when nobody is next: no reserve is left and accepted holds nobody further.
    bool any = false;
    LoggedPerson person;
    std::string from;  // "reserve <rank>" or "stream <position>"
};

// The walk over a prize draw's absences: who holds each prize now, who
// was marked absent, and how far down the line replacements have gone.
class ReplacementWalk {
public:
    // The walk keeps references to all its arguments, so they must outlive it, as they do inside
    // replacementsOf. holders_ gets one list per prize, filled with the winners in order under the
    // prize their place earns; a place for which prizeOf returns 0 is left out.
    ReplacementWalk(const PrizeList& list, const std::vector<LoggedPerson>& winners,
                    const std::vector<LoggedPerson>& reserves,
                    const std::vector<std::int64_t>& accepted, std::int64_t asked,
                    const std::function<std::string(std::int64_t)>& lineOf,
                    const std::string& logPath)
        : list_(list), holders_(list.prizes.size()), reserves_(reserves), accepted_(accepted),
          asked_(asked), lineOf_(lineOf), logPath_(logPath) {
        for (std::size_t i = 0; i < winners.size(); ++i)
            if (const std::int64_t prize = prizeOf(list, static_cast<std::int64_t>(i) + 1))
                holders_[static_cast<std::size_t>(prize - 1)].push_back(winners[i]);
    }

    // The first problem of one absence; empty when it holds (then its
    // replacement, if called, has joined the holders).
    std::string step(const AbsenceEntries& absence) {
        // The checks run in this order: the replaced entry exists, the absent entry's lines read,
        // the absent person holds the prize now, the replacement is the next in line and comes
        // from where the entry says, and then the replaced entry's outcome.
        const DrawLogEntry& a = *absence.absent;
        const std::string where = "its absent entry at line " + std::to_string(a.lineNumber) +
                                  " of " + logPath_;
        if (absence.replaced == nullptr)
            return where + " has no replaced entry after it: the replacement never finished.";
        // A prize outside 1..the number of prizes counts as damage, which also keeps the holders_
        // index in range.
        const std::int64_t prize = wholeNumberOf(a.value("prize"));
        LoggedPerson absent;
        LoggedPerson replacement;
        if (prize < 1 || prize > static_cast<std::int64_t>(list_.prizes.size()) ||
            !numberAndText(a.value("absent"), absent.record, absent.line) ||
            !numberAndText(a.value("replacement"), replacement.record, replacement.line) ||
            a.value("reason").empty())
            return where + " is damaged: its prize, absent, replacement or reason line cannot "
                           "be read.";
        std::vector<LoggedPerson>& holders = holders_[static_cast<std::size_t>(prize - 1)];
        const auto holder = std::find_if(holders.begin(), holders.end(), [&](const auto& p) {
            return samePerson(p, absent);
        });
        // marked_ holds every record replaced so far, across all prizes, and here it only tells
        // "marked before" apart from "never held this prize".
        if (holder == holders.end())
            return where + " marks record " + std::to_string(absent.record) + " (" +
                   quoted(absent.line) + ") absent, but " +
                   (marked_.contains(absent.record) ? std::string("they were marked absent before.")
                                                    : "they do not hold " +
                                                          prizeName(list_, prize) + " now.");
        // The next in line is worked out before any state changes, so a failing check leaves the
        // counters as they were.
        const NextInLine next = nextInLine();
        if (!next.any || !samePerson(next.person, replacement))
            return "the replacement for " + quoted(absent.line) + " at line " +
                   std::to_string(a.lineNumber) + " was " + quoted(replacement.line) +
                   " (record " + std::to_string(replacement.record) + "), but the next in line " +
                   (next.any ? "was " + quoted(next.person.line) + " (record " +
                                   std::to_string(next.person.record) + ", from " + next.from +
                                   ")."
                             : std::string("was nobody: the draw accepts no one more."));
        // The absent entry's from line must equal the derived text exactly, for example "reserve
        // 2" or "stream 7".
        if (a.value("from") != next.from)
            return where + " says the replacement comes from " + a.value("from") +
                   "; the next in line comes from " + next.from + ".";
        // Only here can the walk change its state, and only when the replaced entry says the
        // replacement was written.
        return called(absence, *holder, replacement, next);
    }

    // Public so that replacementsOf can store the problem; called() fills the list and both
    // counters.
    Replacements result;

private:
    // Reserves come first in rank order, indexed by how many have been called. After them the
    // stream continues past the first asked accepted people: with asked 5 and 2 stream
    // replacements so far, it takes accepted[7], logged as "stream 8".
    NextInLine nextInLine() const {
        const auto fromReserves = static_cast<std::size_t>(result.fromReserves);
        if (fromReserves < reserves_.size())
            return {true, reserves_[fromReserves], "reserve " + std::to_string(fromReserves + 1)};
        const std::int64_t at = asked_ + result.fromStream;
        // No accepted person at that index: `any` stays false.
        if (at >= static_cast<std::int64_t>(accepted_.size())) return {};
        const std::int64_t n = accepted_[static_cast<std::size_t>(at)];
        return {true, {n, lineOf_(n)}, "stream " + std::to_string(at + 1)};
    }

    // The replaced entry's outcome: a replacement that failed calls nobody.
    std::string called(const AbsenceEntries& absence, LoggedPerson& holder,
                       const LoggedPerson& replacement, const NextInLine& next) {
        // A failed replacement must list no history records, and it changes nothing: the holder
        // keeps the prize and neither counter moves.
        const DrawLogEntry& replaced = *absence.replaced;
        const std::string outcome = replaced.value("outcome");
        const std::string where = "its replaced entry at line " +
                                  std::to_string(replaced.lineNumber) + " of " + logPath_;
        if (outcome == "failed")
            return replaced.value("history-records") == "none"
                       ? std::string()
                       : where + " says the replacement failed, but lists history records.";
        // Any outcome other than replaced or failed is a problem.
        if (outcome != "replaced")
            return where + " gives the outcome " + quoted(outcome) +
                   "; a replacement is replaced or failed.";
        // holder refers to the element inside holders_, so the replacement takes the absent
        // person's place there, and a later absence can name the replacement.
        marked_.insert(holder.record);
        holder = replacement;
        // The from text picks the counter: a reserve advances fromReserves, anything else advances
        // fromStream.
        ++(next.from.rfind("reserve", 0) == 0 ? result.fromReserves : result.fromStream);
        // The pick date is read from the absent entry, where the run logged the date of the stamp.
        result.called.push_back({replacement, absence.absent->value("pick-date"), &replaced});
        return {};
    }

    const PrizeList& list_;
    // holders_[p - 1] lists who holds prize p now; a replaced winner is overwritten in place by
    // the replacement.
    std::vector<std::vector<LoggedPerson>> holders_;
    std::set<std::int64_t> marked_;
    const std::vector<LoggedPerson>& reserves_;
    // The records the draw accepts, in stream order; entries past asked_ are read only when the
    // stream is continued.
    const std::vector<std::int64_t>& accepted_;
    std::int64_t asked_;
    // Gives a stream person's result line, to compare with the logged replacement.
    const std::function<std::string(std::int64_t)>& lineOf_;
    const std::string& logPath_;
};

}  // namespace

// Stops at the first problem. Otherwise result.called lists every written replacement in order,
// with the counts taken from reserves and from the stream.
Replacements replacementsOf(const std::vector<AbsenceEntries>& absences, const PrizeList& list,
                            const std::vector<LoggedPerson>& winners,
                            const std::vector<LoggedPerson>& reserves,
                            const std::vector<std::int64_t>& accepted, std::int64_t asked,
                            const std::function<std::string(std::int64_t)>& lineOf,
                            const std::string& logPath) {
    ReplacementWalk walk(list, winners, reserves, accepted, asked, lineOf, logPath);
    for (std::size_t i = 0; i < absences.size(); ++i) {
        // A replacement stopped before its outcome was logged, with another
        // after it, called nobody: the program goes on only when it wrote
        // nothing (a history record it did write is no draw's, and fails).
        if (absences[i].replaced == nullptr && i + 1 < absences.size()) continue;
        // The last absence without a replaced entry does reach step, which reports it as
        // unfinished.
        walk.result.problem = walk.step(absences[i]);
        if (!walk.result.problem.empty()) break;
    }
    return walk.result;
}

}  // namespace raffolo
