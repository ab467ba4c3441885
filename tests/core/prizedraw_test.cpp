// The prize draw: one draw for winners and reserves, the winners stamped
// and in the history, the reserves only listed; absent winners replaced by
// the reserves in rank order and then by the draw's own stream; sealed with
// its list; every file step failing in turn while a winner is replaced.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "peoplefixture.h"
#include "pick/drawcheck.h"
#include "pick/drawcompletion.h"
#include "pick/drawlog.h"
#include "pick/drawreplay.h"
#include "pick/prizedraw.h"
#include "pick/randompick.h"
#include "pick/resultline.h"
#include "pick/sealeddraw.h"
#include "records/historyrecord.h"
#include "records/personrecord.h"
#include "records/programfiles.h"
#include "testfiles.h"
#include "testing/faultyfilesystem.h"
#include "text/fixedtext.h"

namespace raffolo {
namespace {

using testing::TestFiles;

constexpr const char* kDrawDate = "12-14-2026";
constexpr const char* kLaterDate = "12-15-2026";

// A bicycle for one, radios for two, books for three, and two reserves.
PrizeList threePrizes() {
    return PrizeList{{{"Bicycle", 1}, {"Radio", 2}, {"Book", 3}}, 2};
}

// Forty people in a database beside a history and a draw log.
class PrizeFolder {
public:
    explicit PrizeFolder(testing::Backend backend) : folder(backend) {
        folder.write("club.dat", testing::recordBytes(testing::makePeople(
                                     testing::numberedPeople(40))));
        before = folder.read("club.dat");
    }

    PickRequest request(const PrizeList& prizes, std::int64_t count) {
        PickRequest request{folder.file("club.dat"), folder.file("history.dat"), count, kDrawDate,
                            fixedDrawSeed(7)};
        request.logPath = folder.file(kDrawLogName);
        request.prizes = prizes;
        request.files = &folder.files();
        return request;
    }
    PickOutcome draw(const PickRequest& request) {
        PersonRecord current;
        return runPick(request, current, [this](const std::string& line) { heard.push_back(line); });
    }
    PickOutcome draw(const PrizeList& prizes = threePrizes()) {
        return draw(request(prizes, prizes.people()));
    }

    AbsenceRequest absence(std::int64_t prize, std::int64_t record, std::int64_t draw = 1) {
        AbsenceRequest request;
        request.logPath = folder.file(kDrawLogName);
        request.databasePath = folder.file("club.dat");
        request.historyPath = folder.file("history.dat");
        request.draw = draw;
        request.prize = prize;
        request.absentRecord = record;
        request.reason = "Not in the room";
        request.pickDate = kLaterDate;
        request.files = &folder.files();
        return request;
    }

    // The record numbers the draw of seed 7 accepts first, `count` of them.
    std::vector<std::int64_t> accepted(std::int64_t count) const {
        return replayDraw(fixedDrawSeed(7), before.data(), 40, count, missesBeforeSurvey(40),
                          count);
    }
    PersonRecord person(std::int64_t n) {
        const std::string bytes = folder.read("club.dat");
        PersonRecord record;
        std::copy_n(bytes.data() + (n - 1) * kPersonRecordSize, kPersonRecordSize, record.data());
        return record;
    }
    PersonRecord personBefore(std::int64_t n) const {
        PersonRecord record;
        std::copy_n(before.data() + (n - 1) * kPersonRecordSize, kPersonRecordSize, record.data());
        return record;
    }
    std::vector<HistoryRecord> history() {
        const std::string bytes = folder.exists("history.dat") ? folder.read("history.dat") : "";
        std::vector<HistoryRecord> records(bytes.size() / kHistoryRecordSize);
        for (std::size_t i = 0; i < records.size(); ++i)
            std::copy_n(bytes.data() + i * kHistoryRecordSize, kHistoryRecordSize,
                        records[i].data());
        return records;
    }
    PrizeDraw read(std::int64_t draw = 1) {
        const std::optional<PrizeDraw> found = readPrizeDraw(
            folder.files(), folder.file(kDrawLogName), draw, folder.file("club.dat"));
        EXPECT_TRUE(found.has_value());
        return found.value_or(PrizeDraw{});
    }

    TestFiles folder;
    std::string before;  // the database before any draw
    std::vector<std::string> heard;
};

class PrizeDrawTest : public ::testing::TestWithParam<testing::Backend> {
protected:
    PrizeFolder f{GetParam()};
};

std::vector<std::int64_t> recordsOf(const std::vector<DrawnPerson>& people) {
    std::vector<std::int64_t> records;
    for (const DrawnPerson& person : people) records.push_back(person.record);
    return records;
}

// Winners take the prizes in list order, the rest are the reserves in rank
// order; only the winners are stamped, heard and in the history.
TEST_P(PrizeDrawTest, WinnersStampedAndRecordedReservesOnlyListed) {
    const PickOutcome outcome = f.draw();
    EXPECT_EQ(outcome.kind, PickOutcome::Kind::Picked);
    EXPECT_EQ(outcome.picked, 6);
    const std::vector<std::int64_t> order = f.accepted(8);

    const PrizeDraw drawn = f.read();
    EXPECT_TRUE(drawn.finished);
    EXPECT_EQ(drawn.list, threePrizes());
    ASSERT_EQ(drawn.winners.size(), 3u);
    EXPECT_EQ(recordsOf(drawn.winners[0]), std::vector<std::int64_t>(order.begin(), order.begin() + 1));
    EXPECT_EQ(recordsOf(drawn.winners[1]), std::vector<std::int64_t>(order.begin() + 1, order.begin() + 3));
    EXPECT_EQ(recordsOf(drawn.winners[2]), std::vector<std::int64_t>(order.begin() + 3, order.begin() + 6));
    EXPECT_EQ(recordsOf(drawn.reserves), std::vector<std::int64_t>(order.begin() + 6, order.end()));
    EXPECT_EQ(drawn.reserves[0].line, resultLine(f.personBefore(order[6])));
    EXPECT_EQ(drawn.reserves[0].lastName, std::string(trimmed(f.personBefore(order[6]).field(PersonField::LastName))));

    const std::vector<HistoryRecord> history = f.history();
    ASSERT_EQ(history.size(), 6u);
    ASSERT_EQ(f.heard.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(history[i], HistoryRecord(f.personBefore(order[i]), kDrawDate));
        EXPECT_EQ(f.heard[i], resultLine(f.personBefore(order[i])));
        EXPECT_EQ(f.person(order[i]).timesPicked(), 1);
        EXPECT_EQ(f.person(order[i]).field(PersonField::LastPicked), kDrawDate);
    }
    for (std::size_t i = 6; i < 8; ++i) EXPECT_EQ(f.person(order[i]), f.personBefore(order[i]));

    const std::string log = f.folder.read(kDrawLogName);
    EXPECT_NE(log.find("asked 8\nprize 1 Bicycle\nprize 2 Radio\nprize 3 Book\nreserves 2\n"),
              std::string::npos);
    const std::string awards = "award 1 " + std::to_string(order[0]) + "\naward 2 " +
                               std::to_string(order[1]) + "\naward 2 " + std::to_string(order[2]) +
                               "\naward 3 " + std::to_string(order[3]) + "\n";
    EXPECT_NE(log.find(awards), std::string::npos);
    EXPECT_NE(log.find("reserve " + std::to_string(order[6]) + " " +
                       resultLine(f.personBefore(order[6])) + "\nreserve "),
              std::string::npos);
}

// Three absences with two reserves: the reserves in rank order, then the
// person a longer draw would accept next. Each replacement is stamped once
// and recorded once; the absent keep their stamps and records.
TEST_P(PrizeDrawTest, AbsencesCallTheReservesThenTheStream) {
    f.draw();
    const std::vector<std::int64_t> order = f.accepted(9);
    ASSERT_EQ(f.accepted(8), std::vector<std::int64_t>(order.begin(), order.begin() + 8));

    EXPECT_EQ(nextReserve(f.read())->record, order[6]);
    const PrizeAbsence first = replaceAbsentWinner(f.absence(1, order[0]));
    EXPECT_EQ(first.replacement.record, order[6]);
    EXPECT_EQ(first.fromReserve, 1);
    const PrizeAbsence second = replaceAbsentWinner(f.absence(2, order[2]));
    EXPECT_EQ(second.replacement.record, order[7]);
    EXPECT_EQ(second.fromReserve, 2);
    EXPECT_FALSE(nextReserve(f.read()).has_value());
    // The first replacement is absent too: the stream's next person takes
    // the bicycle.
    const PrizeAbsence third = replaceAbsentWinner(f.absence(1, order[6]));
    EXPECT_EQ(third.replacement.record, order[8]);
    EXPECT_EQ(third.fromReserve, 0);
    EXPECT_EQ(third.replacement.line, resultLine(f.personBefore(order[8])));

    const std::vector<HistoryRecord> history = f.history();
    ASSERT_EQ(history.size(), 9u);
    for (std::size_t i = 6; i < 9; ++i) {
        EXPECT_EQ(history[i], HistoryRecord(f.personBefore(order[i]), kLaterDate));
        EXPECT_EQ(f.person(order[i]).timesPicked(), 1);
        EXPECT_EQ(f.person(order[i]).field(PersonField::LastPicked), kLaterDate);
    }
    EXPECT_EQ(f.person(order[0]).field(PersonField::LastPicked), kDrawDate);

    const PrizeDraw drawn = f.read();
    ASSERT_EQ(drawn.absences.size(), 3u);
    EXPECT_EQ(drawn.absences[2].prize, 1);
    EXPECT_EQ(drawn.absences[2].absent.record, order[6]);
    EXPECT_EQ(drawn.absences[2].reason, "Not in the room");
    EXPECT_FALSE(drawn.absences[2].failed);
    const std::string log = f.folder.read(kDrawLogName);
    EXPECT_NE(log.find("from stream 9\n"), std::string::npos);
    EXPECT_NE(log.find("outcome replaced\nhistory-records 9-9\n"), std::string::npos);
}

// What cannot be replaced is refused, naming why, and writes nothing.
TEST_P(PrizeDrawTest, RefusalsNameTheReasonAndWriteNothing) {
    f.draw();
    const std::vector<std::int64_t> order = f.accepted(8);
    replaceAbsentWinner(f.absence(1, order[0]));
    const struct {
        const char* what;
        std::function<void(AbsenceRequest&)> change;
        const char* reasonHas;
    } cases[] = {
        {"marked twice", [&](AbsenceRequest& r) { r.absentRecord = order[0]; }, "already marked absent"},
        {"not that prize's", [&](AbsenceRequest& r) { r.absentRecord = order[3]; }, "holds no prize 1"},
        {"a reserve", [&](AbsenceRequest& r) { r.absentRecord = order[7]; }, "holds no prize 1"},
        {"no reason", [&](AbsenceRequest& r) { r.absentRecord = order[6]; r.reason = "  "; }, "reason"},
        {"no such prize", [&](AbsenceRequest& r) { r.prize = 4; }, "has no prize 4"},
        {"no such draw", [&](AbsenceRequest& r) { r.draw = 2; }, "no prize draw 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto snapshot = f.folder.snapshot();
        AbsenceRequest request = f.absence(1, order[6]);
        c.change(request);
        try {
            replaceAbsentWinner(request);
            ADD_FAILURE() << "not refused";
        } catch (const FileError& error) {
            EXPECT_EQ(error.kind(), FileError::Kind::Refused);
            EXPECT_NE(error.reason().find(c.reasonHas), std::string::npos) << error.reason();
        }
        EXPECT_EQ(f.folder.snapshot(), snapshot);
    }
}

// A prize draw is refused before anything is drawn when its list cannot be
// drawn, asks for another count, or has no log to record the prizes.
TEST_P(PrizeDrawTest, UnfitListsAreRefusedBeforeDrawing) {
    const struct {
        const char* what;
        PrizeList prizes;
        std::int64_t count;
        bool logged;
        const char* reasonHas;
    } cases[] = {
        {"a prize without winners", {{{"Bicycle", 0}}, 0}, 0, true, "1 winner or more"},
        {"a prize without a name", {{{" ", 1}}, 0}, 1, true, "has no name"},
        {"a name of two lines", {{{"Bi\ncycle", 1}}, 0}, 1, true, "line break"},
        {"negative reserves", {{{"Bicycle", 1}}, -1}, 0, true, "reserves"},
        {"another count", threePrizes(), 6, true, "not 6"},
        {"no log", threePrizes(), 8, false, "draw log"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PickRequest request = f.request(c.prizes, c.count);
        if (!c.logged) request.logPath.clear();
        try {
            f.draw(request);
            ADD_FAILURE() << "not refused";
        } catch (const FileError& error) {
            EXPECT_EQ(error.kind(), FileError::Kind::Refused);
            EXPECT_NE(error.reason().find(c.reasonHas), std::string::npos) << error.reason();
        }
        EXPECT_FALSE(f.folder.exists(kDrawLogName));
        EXPECT_EQ(f.folder.read("club.dat"), f.before);
    }
}

// The prize list is part of the seal: the run takes it, and refuses another.
TEST_P(PrizeDrawTest, ASealedPrizeDrawRunsWithItsListOnly) {
    SealRequest seal{f.folder.file("club.dat"), f.folder.file("history.dat"),
                     f.folder.file(kDrawLogName), 8, "the club's lottery", 3, fixedDrawSeed(11)};
    seal.prizes = threePrizes();
    seal.files = &f.folder.files();
    seal.count = 7;
    try {
        sealDraw(seal);
        ADD_FAILURE() << "a seal for another count";
    } catch (const FileError& error) {
        EXPECT_EQ(error.kind(), FileError::Kind::Refused);
        EXPECT_NE(error.reason().find("not 7"), std::string::npos) << error.reason();
    }
    EXPECT_FALSE(f.folder.exists(kDrawLogName));
    seal.count = 8;
    const SealedDraw sealed = sealDraw(seal);
    EXPECT_EQ(sealed.prizes, threePrizes());

    PrizeList other = threePrizes();
    other.prizes[1].name = "Clock";
    for (const PrizeList& list : {other, PrizeList{{{"Bicycle", 8}}, 0}}) {
        PickRequest request = f.request(list, 8);
        request.sealedDraw = sealed.draw;
        request.publicValue = "3 12 34";
        try {
            f.draw(request);
            ADD_FAILURE() << "another list ran";
        } catch (const FileError& error) {
            EXPECT_EQ(error.kind(), FileError::Kind::Refused);
            EXPECT_NE(error.reason().find("another prize list"), std::string::npos);
        }
    }
    EXPECT_EQ(f.folder.read("club.dat"), f.before);

    PickRequest request = f.request(PrizeList{}, 8);  // carrying no list: the sealed one
    request.sealedDraw = sealed.draw;
    request.publicValue = "3 12 34";
    const PickOutcome outcome = f.draw(request);
    EXPECT_EQ(outcome.kind, PickOutcome::Kind::Picked);
    EXPECT_EQ(outcome.picked, 6);
    const PrizeDraw drawn = f.read(sealed.draw);
    EXPECT_EQ(drawn.list, threePrizes());
    EXPECT_EQ(drawn.sealFingerprint, sealed.fingerprint);
    EXPECT_EQ(drawn.reserves.size(), 2u);
    EXPECT_EQ(f.history().size(), 6u);

    // Past the reserves, the stream continued is the sealed draw's own.
    replaceAbsentWinner(f.absence(1, drawn.winners[0][0].record, sealed.draw));
    replaceAbsentWinner(f.absence(2, drawn.winners[1][0].record, sealed.draw));
    const PrizeAbsence third =
        replaceAbsentWinner(f.absence(3, drawn.winners[2][0].record, sealed.draw));
    EXPECT_EQ(third.fromReserve, 0);
    const std::string log = f.folder.read(kDrawLogName);
    const DrawSeed key = sealedStreamKey(fixedDrawSeed(11), "3.12.34./",  // its canonical form
                                         [&] {
                                             Digest digest{};
                                             const std::size_t at = log.find("digest ") + 7;
                                             fromHex(std::string_view(log).substr(at, 64),
                                                     digest.data(), digest.size());
                                             return digest;
                                         }(),
                                         8);
    EXPECT_EQ(third.replacement.record,
              replayDraw(key, f.before.data(), 40, 9, missesBeforeSurvey(40), 9).back());
}

INSTANTIATE_TEST_SUITE_P(Backends, PrizeDrawTest, testing::kBothBackends, testing::backendName);

// A finished draw of a bicycle for one and radios for two, with two
// reserves, `reservesUsed` of them called already: the second radio's
// winner, then the first reserve, marked absent.
void prepareDraw(TestFiles& folder, int reservesUsed) {
    folder.write("club.dat",
                 testing::recordBytes(testing::makePeople(testing::numberedPeople(40))));
    PickRequest request{folder.file("club.dat"), folder.file("history.dat"), 5, kDrawDate,
                        fixedDrawSeed(7)};
    request.logPath = folder.file(kDrawLogName);
    request.prizes = PrizeList{{{"Bicycle", 1}, {"Radio", 2}}, 2};
    request.files = &folder.files();
    PersonRecord current;
    runPick(request, current, [](const std::string&) {});
    const std::vector<std::int64_t> order = replayDraw(
        fixedDrawSeed(7), folder.read("club.dat").data(), 40, 5, missesBeforeSurvey(40), 5);
    for (int i = 0; i < reservesUsed; ++i) {
        AbsenceRequest absence{folder.file(kDrawLogName), folder.file("club.dat"),
                               folder.file("history.dat"), 1, 2, order[i == 0 ? 2 : 3],
                               "Gone home", kLaterDate};
        absence.files = &folder.files();
        replaceAbsentWinner(absence);
    }
}

// The bicycle's winner marked absent on `files`.
PrizeAbsence replaceTheBicycle(TestFiles& folder, FileSystem& files) {
    const std::vector<std::int64_t> first =
        replayDraw(fixedDrawSeed(7), folder.read("club.dat").data(), 40, 1, missesBeforeSurvey(40), 1);
    AbsenceRequest absence{folder.file(kDrawLogName), folder.file("club.dat"),
                           folder.file("history.dat"), 1, 1, first[0], "Not in the room",
                           kLaterDate};
    absence.files = &files;
    return replaceAbsentWinner(absence);
}

// The lines of the log's last entry that say whom its draw drew and how it
// ended: everything but how the entry came to be written.
std::vector<std::string> drawnLines(FileSystem& files, const std::string& logPath) {
    const std::optional<DrawLogEntry> last = lastDrawLogEntry(files, logPath);
    EXPECT_TRUE(last && last->kind == "end");
    std::vector<std::string> lines;
    for (const std::string& line : last ? last->lines : std::vector<std::string>())
        if (line.rfind("recorded ", 0) != 0) lines.push_back(line);
    return lines;
}

// A prize draw whose end entry could not be written (the disk full at it,
// once or from then on) is ended at the next start from its kept seed as
// its run would have ended it: the same picks, reserves and awards; it
// checks out, and the first absent winner calls reserve 1.
TEST_P(PrizeDrawTest, AnEndWrittenFromTheKeptSeedListsTheReservesAndAwards) {
    const PrizeList list{{{"Bicycle", 1}, {"Radio", 2}}, 2};
    f.draw(list);
    const std::vector<std::string> uninterrupted =
        drawnLines(f.folder.files(), f.folder.file(kDrawLogName));
    const std::vector<std::int64_t> order = f.accepted(5);
    for (const bool persistent : {false, true}) {
        SCOPED_TRACE(persistent ? "disk full from the end entry on" : "end entry failing once");
        bool ended = false;
        for (int n = 1; !ended && n < 400; ++n) {
            PrizeFolder run(GetParam());
            testing::FaultyFileSystem faults(run.folder.files());
            faults.failOperation(n, ENOSPC, persistent);
            PickRequest request = run.request(list, list.people());
            request.files = &faults;
            PickOutcome outcome;
            try {
                outcome = run.draw(request);
            } catch (const FileError&) {
                continue;
            }
            if (!outcome.unconfirmed) continue;
            ended = true;
            const std::string logPath = run.folder.file(kDrawLogName);
            const std::vector<std::string> notes =
                completeInterruptedDraws(run.folder.files(), logPath);
            ASSERT_EQ(notes.size(), 1u);
            EXPECT_EQ(notes[0].find("reserves could not"), std::string::npos) << notes[0];
            EXPECT_EQ(drawnLines(run.folder.files(), logPath), uninterrupted);
            const DrawLogCheck check = checkDrawLog(run.folder.files(), logPath);
            ASSERT_EQ(check.draws.size(), 1u);
            EXPECT_TRUE(check.draws[0].passed) << check.draws[0].verdict;
            EXPECT_EQ(check.draws[0].outcome, "all picked");
            const PrizeAbsence called = replaceAbsentWinner(run.absence(1, order[0]));
            EXPECT_EQ(called.fromReserve, 1);
            EXPECT_EQ(called.replacement.record, order[3]);
        }
        EXPECT_TRUE(ended);
    }
}

class PrizeDrawFaultTest : public PrizeDrawTest {};

// Every file operation of a replacement failing in turn, once or from then
// on: either the replacement is whole (stamped, recorded, logged as
// replaced), or nothing of it is written, the log saying after the absence
// that it failed or nothing, and the next try calls the same person. Never
// a stamp without its history record, nor the reverse.
TEST_P(PrizeDrawFaultTest, AReplacementIsWholeOrNothing) {
    for (const int reservesUsed : {0, 2}) {
        SCOPED_TRACE(reservesUsed == 0 ? "from a reserve" : "from the stream");
        std::int64_t calledCleanly = 0;
        int operations = 0;
        {
            TestFiles folder(GetParam());
            prepareDraw(folder, reservesUsed);
            testing::FaultyFileSystem counting(folder.files());
            calledCleanly = replaceTheBicycle(folder, counting).replacement.record;
            operations = counting.operationCount();
        }
        int failedRuns = 0;
        for (const bool persistent : {false, true}) {
            for (int n = 1; n <= operations; ++n) {
                SCOPED_TRACE("operation " + std::to_string(n) + (persistent ? " on" : " once"));
                TestFiles folder(GetParam());
                prepareDraw(folder, reservesUsed);
                const auto before = folder.snapshot();
                testing::FaultyFileSystem faults(folder.files());
                faults.failOperation(n, persistent ? ENOSPC : EIO, persistent);
                bool failed = false;
                try {
                    replaceTheBicycle(folder, faults);
                } catch (const FileError& error) {
                    failed = true;
                    EXPECT_EQ(error.path().rfind(folder.folder(), 0), 0u) << error.what();
                    EXPECT_NE(error.reason(), "");
                }
                const auto now = folder.snapshot();
                ASSERT_EQ(now.size(), before.size()) << "a file left behind or gone";
                const std::string& log = now.at(kDrawLogName);
                ASSERT_EQ(log.compare(0, before.at(kDrawLogName).size(), before.at(kDrawLogName)), 0);
                const std::string added = log.substr(before.at(kDrawLogName).size());
                const bool stamped = now.at("club.dat") != before.at("club.dat");
                const bool recorded = now.at("history.dat") != before.at("history.dat");
                EXPECT_EQ(stamped, recorded);
                EXPECT_EQ(stamped, !failed);
                EXPECT_EQ(added.find("outcome replaced") != std::string::npos, !failed) << added;
                if (!failed) continue;
                ++failedRuns;
                EXPECT_TRUE(added.empty() || added.find(" absent\n") != std::string::npos) << added;
                EXPECT_EQ(replaceTheBicycle(folder, folder.files()).replacement.record,
                          calledCleanly);
            }
        }
        EXPECT_GT(failedRuns, operations / 2);
        std::printf("[fault loop] Replace an absent winner (%s): %d file operations\n",
                    reservesUsed == 0 ? "a reserve" : "the stream", operations);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, PrizeDrawFaultTest, testing::kBothBackends,
                         testing::backendName);

}  // namespace
}  // namespace raffolo
