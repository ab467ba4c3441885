// A large import killed at random moments keeps every record that was there
// and adds whole imported people only.

#include <gtest/gtest.h>

#include "appendkill.h"
#include "exchange/importpeople.h"

namespace raffolo {
namespace {

constexpr int kExisting = 3000;
constexpr int kImported = 40000;  // about 21 MB of records

std::string existingPeople() {
    std::string bytes;
    for (int i = 0; i < kExisting; ++i) {
        PersonRecord p;
        p.setField(PersonField::Code, std::to_string(i));
        p.setField(PersonField::Notes, std::string(250, static_cast<char>('a' + i % 26)));
        bytes.append(p.data(), kPersonRecordSize);
    }
    // A torn last record from an earlier mishap: the import starts at the
    // record count, as the append arithmetic says.
    bytes.append(100, 'x');
    return bytes;
}

std::string exchangeFile() {
    std::string text;
    for (int i = 0; i < kImported; ++i)
        text += "\"Last" + std::to_string(i) + "\",\"First" + std::to_string(i % 97) + "\",\"C" +
                std::to_string(i) + "\",\"" + std::to_string(i % 50) + " Main Street\"\r\n";
    return text;
}

TEST(AppendKillTest, ImportKilledAnywhereKeepsEveryRecord) {
    const std::string people = existingPeople();
    const std::string exchange = exchangeFile();
    ExchangeTicks ticks{};
    ticks[0] = ticks[1] = ticks[10] = ticks[3] = true;
    const auto figures = testing::runAppendKillTest(
        testing::AppendKillCase{"Import", "people2.dat", kPersonRecordSize,
                                [&](const testing::TempFolder& f) {
                                    f.write("people2.dat", people);
                                    f.write("in.txt", exchange);
                                },
                                [&](const testing::TempFolder& f) {
                                    const ImportOutcome outcome = importPeople(
                                        {f.file("in.txt"), f.file("people2.dat"), ticks, "x"});
                                    if (!outcome.succeeded()) throw *outcome.stoppedBy;
                                }},
        40, 10.0);
    EXPECT_GE(figures.kills, testing::kFewestKills);
}

}  // namespace
}  // namespace raffolo
