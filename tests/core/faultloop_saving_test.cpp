// The fault loop over Save Single and Multi-Save.

#include <gtest/gtest.h>

#include "faultloop.h"
#include "store/recordfile.h"
#include "store/saving.h"

namespace raffolo {
namespace {

using testing::FaultLoopCase;
using testing::TempFolder;

// A person whose every field tells it from the others, so that a record
// half of one and half of another shows.
PersonRecord person(const std::string& lastName) {
    PersonRecord p;
    for (int field = 0; field < kPersonTextFieldCount; ++field)
        p.setField(static_cast<PersonField>(field), lastName + "-" + std::to_string(field));
    p.setField(PersonField::Omit, "N");
    p.setTimesPicked(static_cast<std::int32_t>(lastName.size()));
    return p;
}

std::string records(std::initializer_list<const char*> lastNames) {
    std::string bytes;
    for (const char* name : lastNames) bytes.append(person(name).data(), kPersonRecordSize);
    return bytes;
}

AppState stateFor(const TempFolder& folder, FileSystem& files, const std::string& lastName) {
    AppState state;
    state.files = &files;
    state.databasePath = folder.file("people2.dat");
    splitDatabasePath(state);
    state.currentPerson = person(lastName);
    return state;
}

TEST(FaultLoopTest, SaveSingleAppends) {
    const auto figures = testing::runFaultLoop(
        FaultLoopCase{"Save Single (append)",
                      [](const TempFolder& f) {
                          f.write("people2.dat", records({"Adams", "Brown"}));
                      },
                      [](const TempFolder& f, FileSystem& files) -> std::optional<FileError> {
                          AppState state = stateFor(f, files, "Clark");
                          return saveSingle(state).unconfirmed;
                      },
                      {},
                      {}});
    testing::reportFigures("Save Single (append)", figures);
}

TEST(FaultLoopTest, SaveSingleInEditModeWritesInPlace) {
    const auto figures = testing::runFaultLoop(
        FaultLoopCase{"Save Single (edit)",
                      [](const TempFolder& f) {
                          f.write("people2.dat", records({"Adams", "Brown", "Clark"}));
                      },
                      [](const TempFolder& f, FileSystem& files) -> std::optional<FileError> {
                          AppState state = stateFor(f, files, "Brewer");
                          state.editMode = 1;
                          state.currentRecord = 2;
                          return saveSingle(state).unconfirmed;
                      },
                      {},
                      {}});
    testing::reportFigures("Save Single (edit)", figures);
}

TEST(FaultLoopTest, SaveSingleOnATornFileKeepsTheRecordArithmetic) {
    // 1,300 bytes count 2 records (2.5 to even): the save writes record 3 at
    // byte 1,040, over the torn tail.
    const auto figures = testing::runFaultLoop(FaultLoopCase{
        "Save Single (torn file)",
        [](const TempFolder& f) {
            f.write("people2.dat", records({"Adams", "Brown", "Clark"}).substr(0, 1300));
        },
        [](const TempFolder& f, FileSystem& files) -> std::optional<FileError> {
            AppState state = stateFor(f, files, "Drake");
            return saveSingle(state).unconfirmed;
        },
        {},
        {}});
    testing::reportFigures("Save Single (torn file)", figures);
}

TEST(FaultLoopTest, MultiSaveKeepsWholeCopiesOnly) {
    const auto figures = testing::runFaultLoop(FaultLoopCase{
        "Multi-Save",
        [](const TempFolder& f) { f.write("people2.dat", records({"Adams"})); },
        [](const TempFolder& f, FileSystem& files) -> std::optional<FileError> {
            AppState state = stateFor(f, files, "Copy");
            const MultiSaveResult result = multiSave(state, 4, {});
            if (result.error) {
                // The state names the last whole record on file.
                EXPECT_EQ(state.currentRecord, 1 + result.written);
                EXPECT_EQ(f.size("people2.dat"),
                          (1 + result.written) * static_cast<std::uintmax_t>(kPersonRecordSize));
            } else {
                EXPECT_EQ(result.written, 4);
            }
            return result.error;
        },
        [](const std::string&, const std::string& before, const std::string& complete,
           const std::string& now) {
            return testing::isPrefixOfAppends(before, complete, now, kPersonRecordSize);
        },
        {}});
    testing::reportFigures("Multi-Save", figures);
}

}  // namespace
}  // namespace raffolo
