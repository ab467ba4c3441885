#include "files/blockwriter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "testing/faultyfilesystem.h"
#include "files/fileerror.h"
#include "records/recordfile.h"
#include "tempfolder.h"

namespace raffolo {
namespace {

using testing::TempFolder;

// However the appends fall against the blocks, the file gets their bytes in
// order, and written() counts only what has reached it.
TEST(BlockWriterTest, AppendsLandInOrderWhateverTheirSizes) {
    struct Case {
        const char* what;
        std::vector<std::size_t> sizes;  // appends, against blocks of 8 bytes
        std::uint64_t writtenBeforeFlush;
    };
    const std::vector<Case> cases = {
        {"within one block", {3, 4}, 0},
        {"exactly one block", {3, 5}, 8},
        {"overfilling one block", {5, 6}, 5},
        {"one larger than a block", {20}, 20},
        {"a large one after a small one", {3, 20, 2}, 23},
        {"many small ones", {1, 7, 2, 6, 3, 3}, 16},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        RecordFile file = openPeople(systemFiles(), folder.file("out.dat"));
        BlockWriter out(file.file(), 8);
        std::string expected;
        for (std::size_t size : c.sizes) {
            std::string piece;
            for (std::size_t i = 0; i < size; ++i)
                piece += static_cast<char>('a' + (expected.size() + i) % 26);
            out.append(piece);
            expected += piece;
        }
        EXPECT_EQ(out.written(), c.writtenBeforeFlush) << c.what;
        out.flush();
        EXPECT_EQ(out.written(), expected.size()) << c.what;
        file.close();
        EXPECT_EQ(folder.read("out.dat"), expected) << c.what;
    }
}

// An append after the last whole record overwrites a short torn tail; a
// block that fails leaves the file as it was before it, the tail's bytes put
// back, and drops what was pending, while earlier blocks stay.
TEST(BlockWriterTest, AFailedBlockLeavesTheFileAsBeforeIt) {
    const std::string before = std::string(2 * kPersonRecordSize, 'o') + std::string(100, 't');
    for (const int failing : {1, 2}) {
        TempFolder folder;
        folder.write("people2.dat", before);
        testing::FaultyFileSystem faults;
        RecordFile file = openPeople(faults, folder.file("people2.dat"));
        ASSERT_EQ(file.recordCount(), 2);
        BlockWriter out(file.file(), 2 * kPersonRecordSize, 2 * kPersonRecordSize,
                        file.sizeInBytes());
        const std::string block(2 * kPersonRecordSize, 'n');
        if (failing == 2) out.append(block);  // written whole
        // The first block reads the tail it covers before its write; a
        // later one starts past the end and only writes.
        faults.failOperation(failing == 1 ? 2 : 1, ENOSPC);
        EXPECT_THROW(out.append(block), FileError) << failing;
        faults.clear();
        out.flush();  // nothing left pending
        file.close();
        EXPECT_EQ(folder.read("people2.dat"),
                  failing == 1 ? before : before.substr(0, 2 * kPersonRecordSize) + block)
            << failing;
        EXPECT_EQ(out.written(), failing == 1 ? 0 : block.size()) << failing;
    }
}

}  // namespace
}  // namespace raffolo
