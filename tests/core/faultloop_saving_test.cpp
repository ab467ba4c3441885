// The fault loop over Save Single and Multi-Save.

#include <gtest/gtest.h>

#include "faultloop.h"
#include "peoplefixture.h"
#include "records/recordfile.h"
#include "commands/saving.h"

namespace raffolo {
namespace {

using testing::FaultLoopCase;
using testing::fullPeople;
using testing::fullPerson;
using testing::stateFor;
using testing::TestFiles;

TEST(FaultLoopTest, SaveSingleAppends) {
    const auto figures = testing::runFaultLoop(
        FaultLoopCase{"Save Single (append)",
                      [](TestFiles& f) {
                          // Two people are on file, so the saved person becomes record 3 at the
                          // end.
                          f.write("people2.dat", fullPeople({"Adams", "Brown"}));
                      },
                      [](TestFiles& f, FileSystem& files) -> std::optional<FileError> {
                          // stateFor receives Clark as the person held in the state, which
                          // saveSingle appends.
                          AppState state = stateFor(f.file("people2.dat"), 0, fullPerson("Clark"));
                          state.files = &files;
                          return saveSingle(state).unconfirmed;
                      },
                      {},
                      {}});
    // runFaultLoop is called directly here, so its figures are reported in a separate step.
    testing::reportFigures("Save Single (append)", figures);
}

TEST(FaultLoopTest, SaveSingleInEditModeWritesInPlace) {
    const auto figures = testing::runFaultLoop(
        FaultLoopCase{"Save Single (edit)",
                      [](TestFiles& f) {
                          f.write("people2.dat", fullPeople({"Adams", "Brown", "Clark"}));
                      },
                      [](TestFiles& f, FileSystem& files) -> std::optional<FileError> {
                          // Brewer, held in the state, is to replace a record already on file.
                          AppState state = stateFor(f.file("people2.dat"), 0, fullPerson("Brewer"));
                          state.files = &files;
                          state.editMode = true;
                          // Records count from 1, so record 2 is Brown. Edit mode makes saveSingle
                          // write over it in place instead of appending.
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
        [](TestFiles& f) {
            // Three whole records cut to 1,300 bytes leave a torn third record for the save to
            // overwrite.
            f.write("people2.dat", fullPeople({"Adams", "Brown", "Clark"}).substr(0, 1300));
        },
        [](TestFiles& f, FileSystem& files) -> std::optional<FileError> {
            AppState state = stateFor(f.file("people2.dat"), 0, fullPerson("Drake"));
            state.files = &files;
            return saveSingle(state).unconfirmed;
        },
        {},
        {}});
    testing::reportFigures("Save Single (torn file)", figures);
}

TEST(FaultLoopTest, MultiSaveKeepsWholeCopiesOnly) {
    const auto figures = testing::runFaultLoop(FaultLoopCase{
        "Multi-Save",
        [](TestFiles& f) { f.write("people2.dat", fullPeople({"Adams"})); },
        [](TestFiles& f, FileSystem& files) -> std::optional<FileError> {
            AppState state = stateFor(f.file("people2.dat"), 0, fullPerson("Copy"));
            state.files = &files;
            // Four copies of the state's person are asked for.
            const SaveOutcome result = multiSave(state, 4, {});
            if (result.stoppedBy) {
                // The state names the last whole record on file.
                EXPECT_EQ(state.currentRecord, 1 + result.written);
                EXPECT_EQ(f.size("people2.dat"),
                          (1 + result.written) * static_cast<std::uintmax_t>(kPersonRecordSize));
            } else {
                // Without a stop, all four copies were written.
                EXPECT_EQ(result.written, 4);
            }
            return result.stoppedBy;
        },
        [](const std::string&, const std::string& before, const std::string& complete,
           const std::string& now) {
            // The file name is ignored: any file may hold its old bytes followed by any number of
            // whole appended person records.
            return testing::isPrefixOfAppends(before, complete, now, kPersonRecordSize);
        },
        {}});
    testing::reportFigures("Multi-Save", figures);
}

}  // namespace
}  // namespace raffolo
