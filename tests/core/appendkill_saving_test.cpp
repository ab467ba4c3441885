// A large Multi-Save killed at random moments keeps every record that was
// there and adds whole copies only.

#include <gtest/gtest.h>

#include "appendkill.h"
#include "commands/saving.h"

namespace raffolo {
namespace {

// Each record differs by its code, its notes letter and its times picked.
constexpr int kExisting = 5000;
// 40000 copies of 520 bytes come to about 20.8 MB.
constexpr int kCopies = 40000;  // about 21 MB

std::string existingPeople() {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(kExisting) * kPersonRecordSize);
    for (int i = 0; i < kExisting; ++i) {
        PersonRecord p;
        p.setField(PersonField::Code, std::to_string(i));
        p.setField(PersonField::Notes, std::string(250, static_cast<char>('a' + i % 26)));
        p.setTimesPicked(i);
        bytes.append(p.data(), kPersonRecordSize);
    }
    return bytes;
}

TEST(AppendKillTest, MultiSaveKilledAnywhereKeepsEveryRecord) {
    const std::string people = existingPeople();
    const auto figures = testing::runAppendKillTest(
        testing::AppendKillCase{
            "Multi-Save", "people2.dat", kPersonRecordSize,
            [&](const testing::TempFolder& f) { f.write("people2.dat", people); },
            [](const testing::TempFolder& f) {
                AppState state;
                state.databasePath = f.file("people2.dat");
                // Fills the folder and file name from the path, as multiSave needs them.
                splitDatabasePath(state);
                state.currentPerson.setField(PersonField::LastName, "Copy");
                // The notes are filled to 255 bytes, so a torn copy differs from a whole one in
                // many bytes.
                state.currentPerson.setField(PersonField::Notes, std::string(255, 'z'));
                const SaveOutcome result = multiSave(state, kCopies, {});
                if (result.stoppedBy || result.written != kCopies) throw *result.stoppedBy;
            }},
        40, 10.0);
    EXPECT_GE(figures.kills, testing::kFewestKills);
}

}  // namespace
}  // namespace raffolo
