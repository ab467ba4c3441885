#include "pick/randompick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <limits>
#include <map>
#include <set>

#include "testing/faultyfilesystem.h"
#include "peoplefixture.h"
#include "pick/pickcount.h"
#include "pick/resultline.h"
#include "files/fileerror.h"
#include "records/historyrecord.h"
#include "tempfolder.h"

namespace raffolo {
namespace {

using testing::makePerson;
using testing::numberedPeople;
using testing::Person;
using testing::readPeople;
using testing::TempFolder;
using testing::writePeople;

constexpr const char* kToday = "12-12-2026";

// A database in a fresh folder and a pick over it that collects its lines.
struct PickRun {
    TempFolder folder;
    // Every pick goes through it: a test makes chosen operations fail.
    testing::FaultyFileSystem faults;
    std::vector<std::string> lines;
    PersonRecord current;

    std::string database() const { return folder.file("people2.dat"); }
    std::string history() const { return folder.file("history.dat"); }

    PickOutcome pick(std::int64_t count, std::uint64_t seed = 7, std::int64_t surveyAfter = 0,
                     bool flush = true, std::size_t batch = 0) {
        PickRequest request{database(), history(), count, kToday, fixedDrawSeed(seed), surveyAfter, flush, batch};
        request.logPath = folder.file("draws.log");
        request.files = &faults;
        return runPick(request, current,
                       [this](const std::string& line) { lines.push_back(line); });
    }
};

// `person` as a pick leaves it on file.
PersonRecord stampedPerson(const Person& person) {
    PersonRecord record = makePerson(person);
    record.setField(PersonField::LastPicked, kToday);
    record.setTimesPicked(person.timesPicked + 1);
    return record;
}

// True when every record of `after` is its person of `before` untouched, or
// stamped once when its line is among `lines`, and each line is one person.
::testing::AssertionResult eachUntouchedOrStampedOnce(const std::vector<Person>& before,
                                                      const std::vector<PersonRecord>& after,
                                                      const std::vector<std::string>& lines) {
    if (after.size() != before.size())
        return ::testing::AssertionFailure() << after.size() << " records, not " << before.size();
    const std::set<std::string> listed(lines.begin(), lines.end());
    std::size_t stamped = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
        const PersonRecord untouched = makePerson(before[i]);
        const bool picked = listed.contains(resultLine(untouched));
        if (after[i] != (picked ? stampedPerson(before[i]) : untouched))
            return ::testing::AssertionFailure()
                   << "record " << i + 1 << (picked ? " is not stamped once" : " has changed");
        stamped += picked ? 1 : 0;
    }
    if (stamped != lines.size())
        return ::testing::AssertionFailure()
               << stamped << " stamped for " << lines.size() << " lines";
    return ::testing::AssertionSuccess();
}

TEST(PickCountTest, AnswersTable) {
    using Kind = PickCount::Kind;
    struct Case {
        const char* answer;
        Kind kind;
        std::int64_t count;
    };
    for (const Case c :
         {Case{"0", Kind::Nothing, 0}, Case{"", Kind::Nothing, 0}, Case{"abc", Kind::Nothing, 0},
          Case{"-0", Kind::Nothing, 0}, Case{"3x", Kind::Count, 3}, Case{" 4", Kind::Count, 4},
          Case{"1e2", Kind::Count, 100}, Case{"-1", Kind::Invalid, 0},
          Case{"2.5", Kind::Invalid, 0}, Case{"0.5", Kind::Invalid, 0},
          Case{"-2.5", Kind::Invalid, 0},
          Case{"1e300", Kind::Count, std::numeric_limits<std::int64_t>::max()}}) {
        const PickCount result = pickCount(c.answer);
        EXPECT_EQ(result.kind, c.kind) << '"' << c.answer << '"';
        EXPECT_EQ(result.count, c.count) << '"' << c.answer << '"';
    }
}

TEST(ResultLineTest, CodeAtFullWidthThenTrimmedFields) {
    const PersonRecord person = makePerson({"A17", "  Lee ", " Ann", "Dover  ", "DE", "555"});
    EXPECT_EQ(resultLine(person), "A17" + std::string(13, ' ') + " Ann Lee Dover, DE 555");
}

TEST(RandomPickTest, PicksEveryoneOnceAndRecordsEachPick) {
    PickRun run;
    std::vector<Person> people = numberedPeople(4, "C");
    people[2].timesPicked = 5;
    writePeople(run.database(), people);

    const PickOutcome outcome = run.pick(4);
    EXPECT_EQ(outcome.kind, PickOutcome::Kind::Picked);
    EXPECT_EQ(outcome.picked, 4);
    ASSERT_EQ(run.lines.size(), 4u);
    EXPECT_EQ(std::set<std::string>(run.lines.begin(), run.lines.end()).size(), 4u);

    // The history holds the picks in the order they were listed.
    const std::vector<HistoryRecord> history = readHistory(systemFiles(), run.history());
    ASSERT_EQ(history.size(), 4u);
    const std::vector<PersonRecord> after = readPeople(run.database());
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(history[i].pickDate(), kToday);
        EXPECT_EQ(run.lines[i].substr(0, 16), std::string(history[i].codePrefix()) + "          ");
    }
    for (std::size_t i = 0; i < 4; ++i) {
        PersonRecord expected = makePerson(people[i]);
        expected.setField(PersonField::LastPicked, kToday);
        expected.setTimesPicked(people[i].timesPicked + 1);
        EXPECT_EQ(after[i], expected) << "record " << i + 1;
    }
}

TEST(RandomPickTest, MoreThanTheDatabaseHoldsIsRefusedWithoutWriting) {
    PickRun run;
    writePeople(run.database(), numberedPeople(5, "C"));
    const std::string before = run.folder.read("people2.dat");

    const PickOutcome outcome = run.pick(6);
    EXPECT_EQ(outcome.kind, PickOutcome::Kind::TooMany);
    EXPECT_EQ(outcome.total, 5);
    EXPECT_TRUE(run.lines.empty());
    EXPECT_EQ(run.folder.read("people2.dat"), before);
    EXPECT_FALSE(run.folder.exists("history.dat"));

    // An empty or missing database refuses any count.
    PickRun empty;
    EXPECT_EQ(empty.pick(1).kind, PickOutcome::Kind::TooMany);
    EXPECT_TRUE(empty.folder.exists("people2.dat"));
}

TEST(RandomPickTest, OmittedPeopleAreNeverListedNorChanged) {
    PickRun run;
    std::vector<Person> people = numberedPeople(4, "C");
    people[0].omit = "Y";
    people[1].omit = "x";  // anything but "Y" can be drawn
    people[3].omit = "y";
    writePeople(run.database(), people);

    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        run.lines.clear();
        EXPECT_EQ(run.pick(3, seed).kind, PickOutcome::Kind::Picked);
        for (const std::string& line : run.lines) EXPECT_NE(line.substr(0, 3), "C1 ");
    }
    EXPECT_EQ(readPeople(run.database())[0], makePerson(people[0]));
    EXPECT_EQ(readPeople(run.database())[1].timesPicked(), 20);
}

// Runs that cannot be completed end, keep what was picked and say how many.
TEST(RandomPickTest, RunsOutInsteadOfHanging) {
    struct Case {
        const char* what;
        std::vector<Person> people;
        std::int64_t asked;
        std::int64_t picked;
    };
    std::vector<Person> allOmitted = numberedPeople(3, "C");
    for (Person& p : allOmitted) p.omit = "Y";
    std::vector<Person> twins = numberedPeople(3, "C");
    twins[1] = twins[0];  // same result line: one person
    twins[2].omit = "Y";
    std::vector<Person> twinsDifferOnlyInTimes = numberedPeople(2, "C");
    twinsDifferOnlyInTimes[1] = twinsDifferOnlyInTimes[0];
    twinsDifferOnlyInTimes[1].timesPicked = 9;

    for (const Case& c : {Case{"all omitted", allOmitted, 2, 0}, Case{"twins", twins, 3, 1},
                          Case{"twins apart from counts", twinsDifferOnlyInTimes, 2, 1}}) {
        PickRun run;
        writePeople(run.database(), c.people);
        const PickOutcome outcome = run.pick(c.asked);
        EXPECT_EQ(outcome.kind, PickOutcome::Kind::RanOut) << c.what;
        EXPECT_EQ(outcome.picked, c.picked) << c.what;
        EXPECT_EQ(run.lines.size(), static_cast<std::size_t>(c.picked)) << c.what;
        EXPECT_EQ(readHistory(systemFiles(), run.history()).size(),
                  static_cast<std::size_t>(c.picked))
            << c.what;
    }
}

TEST(RandomPickTest, RunsOutOnALargerDatabaseAfterPickingTheFewEligible) {
    PickRun run;
    std::vector<Person> people = numberedPeople(3000, "C");
    for (Person& p : people) p.omit = "Y";
    for (int n : {17, 1500, 2999}) people[n - 1].omit = "N";
    writePeople(run.database(), people);

    const PickOutcome outcome = run.pick(5);
    EXPECT_EQ(outcome.kind, PickOutcome::Kind::RanOut);
    EXPECT_EQ(outcome.picked, 3);
    const std::set<std::string> listed(run.lines.begin(), run.lines.end());
    EXPECT_EQ(listed, (std::set<std::string>{resultLine(makePerson(people[16])),
                                             resultLine(makePerson(people[1499])),
                                             resultLine(makePerson(people[2998]))}));
}

// A few people from many cost a few draws, not a pass over the file.
TEST(RandomPickTest, OrdinaryPickDoesNotReadTheWholeFile) {
    PickRun run;
    std::vector<Person> people = numberedPeople(30000, "C");
    for (std::size_t i = 0; i < people.size(); i += 20) people[i].omit = "Y";
    writePeople(run.database(), people);
    const PickOutcome outcome = run.pick(5);
    EXPECT_EQ(outcome.picked, 5);
    EXPECT_LT(outcome.recordsExamined, 50);
}

// Whichever file operation fails, the run ends with that failure, and every
// pick on file is whole: one history record per stamped person, the picks
// listed before the failure exactly those. Picks are written in batches: the
// batches before the failure stay, the failing one is taken back whole, also
// when it failed after some of its people were written (people far apart in
// the file go out in separate writes).
TEST(RandomPickTest, FailureKeepsEarlierPicksWhole) {
    struct Case {
        int people;
        std::int64_t asked;
        std::size_t batch;  // 0: the usual
    };
    for (const Case c : {Case{5, 4, 1}, Case{5, 4, 2}, Case{5, 4, 0}, Case{400, 20, 0}}) {
        const std::size_t batch = c.batch;
        std::set<std::size_t> kept;
        // Every file operation of a clean run fails in turn. (Not every
        // failure ends the pick: one where locks are not to be had lets the
        // pick go on unguarded.)
        int operations = 0;
        {
            PickRun run;
            writePeople(run.database(), numberedPeople(c.people, "C"));
            run.faults.clear();
            run.pick(c.asked, 7, 0, true, batch);
            operations = run.faults.operationCount();
            run.faults.clear();
        }
        for (int n = 1; n <= operations; ++n) {
            SCOPED_TRACE(std::to_string(c.people) + " people, batch " + std::to_string(batch) +
                         ", operation " + std::to_string(n) + " fails");
            PickRun run;
            writePeople(run.database(), numberedPeople(c.people, "C"));
            run.faults.clear();
            run.faults.failOperation(n, ENOSPC);
            bool failed = false;
            try {
                run.pick(c.asked, 7, 0, true, batch);
            } catch (const FileError&) {
                failed = true;
            }
            run.faults.clear();
            if (!failed) continue;
            const std::size_t historySize =
                std::filesystem::exists(run.history()) ? run.folder.size("history.dat") : 0;
            EXPECT_EQ(historySize % kHistoryRecordSize, 0u);
            std::size_t stamped = 0;
            for (const PersonRecord& p : readPeople(run.database())) {
                stamped += static_cast<std::size_t>(p.timesPicked());
                // A person is either untouched or stamped whole.
                EXPECT_EQ(
                    p.field(PersonField::LastPicked).find_first_not_of(' ') == std::string::npos,
                    p.timesPicked() == 0);
            }
            EXPECT_EQ(historySize / kHistoryRecordSize, stamped);
            EXPECT_EQ(run.lines.size(), stamped);
            // Nobody else changed, neither did the people between the picks.
            EXPECT_TRUE(eachUntouchedOrStampedOnce(numberedPeople(c.people, "C"),
                                                   readPeople(run.database()), run.lines));
            if (batch > 0) {
                EXPECT_EQ(stamped % batch, 0u);
            }
            kept.insert(stamped);
        }
        // Failures came both before anything was written and after a batch.
        EXPECT_TRUE(kept.contains(0));
        if (batch == 1 || batch == 2) {
            EXPECT_TRUE(kept.contains(2));
        }
    }
}

// Picks close together in the file go back in one write that also carries
// the people between them; those keep their bytes, including the stamps of
// an earlier batch, whatever the spacing and the batch size.
TEST(RandomPickTest, PeopleBetweenPicksKeepTheirBytes) {
    struct Case {
        int people;
        std::int64_t asked;
        std::size_t batch;  // 0: the usual
    };
    for (const Case c :
         {Case{1000, 150, 0}, Case{1000, 150, 40}, Case{3000, 12, 0}, Case{20000, 2500, 0}}) {
        SCOPED_TRACE(std::to_string(c.asked) + " of " + std::to_string(c.people) + ", batch " +
                     std::to_string(c.batch));
        PickRun run;
        std::vector<Person> people = numberedPeople(c.people, "C");
        for (std::size_t i = 0; i < people.size(); ++i) {
            people[i].timesPicked = static_cast<std::int32_t>(i % 7);
            if (i % 5 == 3) people[i].omit = "Y";
        }
        writePeople(run.database(), people);
        EXPECT_EQ(run.pick(c.asked, 11, 0, false, c.batch).picked, c.asked);
        EXPECT_TRUE(eachUntouchedOrStampedOnce(people, readPeople(run.database()), run.lines));
    }
}

TEST(RandomPickTest, TimesPickedAtTheLargestValueStays) {
    PickRun run;
    std::vector<Person> people = numberedPeople(1, "C");
    people[0].timesPicked = std::numeric_limits<std::int32_t>::max();
    writePeople(run.database(), people);
    EXPECT_EQ(run.pick(1).picked, 1);
    const PersonRecord after = readPeople(run.database())[0];
    EXPECT_EQ(after.timesPicked(), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(after.field(PersonField::LastPicked), kToday);
    EXPECT_EQ(run.current, after);
}

TEST(RandomPickTest, SameSeedSameDraws) {
    PickRun first;
    PickRun second;
    writePeople(first.database(), numberedPeople(50, "C"));
    writePeople(second.database(), numberedPeople(50, "C"));
    first.pick(10, 99);
    second.pick(10, 99);
    EXPECT_EQ(first.lines, second.lines);
}

// One person drawn from ten, many times: every eligible record comes up at
// the same rate (chi-square, 6 degrees of freedom, p = 0.001 bound) and the
// omitted ones never do. Also with the survey of eligible records forced
// after the first rejected draw.
TEST(RandomPickTest, SingleDrawsAreUniformOverEligibleRecords) {
    constexpr int kDraws = 7000;
    constexpr double kChiSquareBound = 22.46;
    for (const std::int64_t surveyAfter : {0, 1}) {
        PickRun run;
        std::vector<Person> people = numberedPeople(10, "C");
        // Both ends eligible, so a draw that misses the first or last record shows.
        for (int n : {3, 5, 7}) people[n - 1].omit = "Y";
        writePeople(run.database(), people);

        std::map<std::string, int> seen;
        for (int draw = 0; draw < kDraws; ++draw) {
            run.lines.clear();
            ASSERT_EQ(run.pick(1, 1000 + draw, surveyAfter, false).picked, 1);
            ++seen[run.lines[0].substr(0, 3)];
        }
        ASSERT_EQ(seen.size(), 7u) << "survey after " << surveyAfter;
        for (const char* omitted : {"C3 ", "C5 ", "C7 "}) EXPECT_EQ(seen.count(omitted), 0u);
        const double expected = kDraws / 7.0;
        double chiSquare = 0;
        for (const auto& [code, count] : seen)
            chiSquare += (count - expected) * (count - expected) / expected;
        EXPECT_LT(chiSquare, kChiSquareBound) << "survey after " << surveyAfter;
    }
}

}  // namespace
}  // namespace raffolo
