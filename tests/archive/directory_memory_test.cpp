// What opening an archive holds: the entries it parsed, the directory block
// as stored in the file and a few MiB of buffers, never what a compressed
// directory claims to expand to. Measured through a counting operator new.
#include <gtest/gtest.h>

#include "allocation_meter.h"
#include "archive/directory_parser.h"
#include "archive_test_support.h"
#include "hostile_archives.h"

namespace {

// Buffers Open may hold beside the entries and the stored directory: the
// parser's unparsed bytes (a piece and the tail of the one before) and the
// decoder's own, with room to spare.
const size_t kBufferAllowance = 4u << 20;

// What the parsed entries take: both vectors at their capacity (the last
// growth briefly holds the old buffer too, so twice that) and every name
// longer than the string's own room.
size_t EntriesAllowance(const ArchiveEngine& engine) {
    size_t bytes = engine.Results().entries.capacity() * sizeof(EntryRecord) +
                   engine.Results().entryNames.capacity() * sizeof(std::string);
    for (const std::string& name : engine.Results().entryNames) {
        if (name.capacity() > 15) bytes += name.capacity() + 1;
    }
    return 2 * bytes;
}

// One Open of an engine whose buffers are allocated: whether it opened, and what it held
// at its peak beyond what was live before (the options handed in count).
struct MeasuredOpen {
    bool opened = false;
    size_t held = 0;
};

MeasuredOpen MeasureOpen(ArchiveEngine& reader, const EngineOptions& options) {
    MeasuredOpen measured;
    allocation_meter::Restart();
    const size_t before = allocation_meter::Live();
    reader.SetOptions(options);
    measured.opened = reader.Open();
    measured.held = allocation_meter::Peak() - before;
    return measured;
}

struct BombCase {
    const char* label;
    DirectoryBombShape shape;
    bool opens;
};

TEST(DirectoryMemory, OpenHoldsTheEntriesNotTheClaimedLength) {
    DirectoryBombShape longNameCount;  // a count for names of up to 64 KiB
    DirectoryBombShape fourKiB;
    fourKiB.longestName = kLongestEntryName;
    DirectoryBombShape small;
    small.copies = 40;
    small.longestName = kLongestEntryName;
    const BombCase cases[] = {
        {"3000 blocks, count for 64 KiB names", longNameCount, false},
        {"3000 blocks, count for 4 KiB names", fourKiB, true},
        {"40 blocks, count for 4 KiB names", small, true},
    };
    ScratchFolder scratch;
    for (const BombCase& c : cases) {
        const Bytes archive = MakeDirectoryBomb(c.shape);
        ASSERT_TRUE(WriteWholeFile(scratch.At("bomb.zrk"), archive));
        ArchiveEngine reader;
        ASSERT_TRUE(reader.AllocateBuffers());
        const MeasuredOpen measured = MeasureOpen(reader, UnpackOptions(scratch.At("bomb.zrk")));
        EXPECT_EQ(measured.opened, c.opens) << c.label;
        const size_t held = measured.held;
        const size_t allowed = EntriesAllowance(reader) + archive.size() + kBufferAllowance;
        EXPECT_LE(held, allowed) << c.label;
        std::printf("%s: peak %zu bytes while opening (allowed %zu), %zu entries; the body claims %llu bytes\n",
                    c.label, held, allowed, reader.Results().entries.size(),
                    static_cast<unsigned long long>(c.shape.copies) << 20);
    }
}

// The same bound for an ordinary solid archive of 28 files.
TEST(DirectoryMemory, AnOrdinaryArchiveStaysWithinTheSameBound) {
    SolidArchiveShape shape;
    shape.codedBlocks = false;
    const HostileArchive archive = MakeSolidArchive(shape);
    ScratchFolder scratch;
    ASSERT_TRUE(WriteWholeFile(scratch.At("intact.zrk"), archive.bytes));
    ArchiveEngine reader;
    ASSERT_TRUE(reader.AllocateBuffers());
    const MeasuredOpen measured = MeasureOpen(reader, UnpackOptions(scratch.At("intact.zrk")));
    ASSERT_TRUE(measured.opened);
    EXPECT_EQ(reader.Results().entryNames, archive.names);
    EXPECT_LE(measured.held, EntriesAllowance(reader) + kBufferAllowance);
}

}  // namespace
