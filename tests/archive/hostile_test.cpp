// Archives made to hurt: names that climb out of the output folder, links
// planted inside it, absurd counts, sizes and offsets, truncation anywhere,
// oversized block heads. A clear error, no crash, nothing outside.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include "archive/safe_names.h"
#include "fixture_writer.h"
#include "platform/file_stream.h"
#include "platform/base_directory.h"
#include "platform/file_attributes.h"
#include "platform/paths.h"
#include "platform/vml_exception.h"
#include "crypto/crc32.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include "platform/process_id.h"
#endif

TEST(SafeNames, OnlyCleanRelativePathsPass) {
    struct Case {
        std::string name;
        bool clean;
    } cases[] = {
        {"a.txt", true},
        {"dir\\sub\\a.txt", true},
        {"\x95\x5C\\x", true},        // a trail byte 0x5C is no separator
        {"..a\\b..", true},
        {"", false},
        {"..", false},
        {"..\\x", false},
        {"a\\..\\..\\x", false},
        {"a\\.\\b", false},
        {".", false},
        {"a\\\\b", false},
        {"a\\", false},
        {"\\abs", false},
        {"C:\\x", false},
        {"C:x", false},
        {"a:stream", false},
        {"/etc/passwd", false},
        {"a/../../x", false},
        {"a\\...\\b", false},          // Windows reads it as ".."
        {"a\\.. \\b", false},
        {std::string("a\0b", 3), false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsCleanStoredName(c.name), c.clean) << c.name;
}

class Hostile : public ::testing::Test {
protected:
    // Extracts the archive into scratch/root/out and reports whether that
    // worked; nothing may appear in scratch/root outside out.
    bool Extract(const Bytes& archive, bool expectOpen = true) {
        EXPECT_TRUE(WriteWholeFile(scratch.At("h.zrk"), archive));
        ArchiveEngine reader;
        const EngineOptions readerOptions = UnpackOptions(scratch.At("h.zrk"), scratch.At("root\\out"));
        CreateDirectoryChain(readerOptions.outputFolder);
        bool result = false;
        try {
            EXPECT_TRUE(ReadyEngine(reader, readerOptions, log));
            if (reader.Open() != expectOpen) ADD_FAILURE() << "Open";
            result = reader.ExtractAll();
        } catch (const VmlException& e) {
            // Open hands a damaged compressed directory on as code 5.
            EXPECT_EQ(e.Code(), static_cast<uint32_t>(kVmlReadFailure));
        }
        for (const std::string& item : ListEverything(scratch.At("root"))) {
            EXPECT_EQ(item.compare(0, reader.Options().outputFolder.size(), reader.Options().outputFolder), 0) << item;
        }
        return result;
    }
    // The records the writer gave the entries of `archive` (written to
    // probe.zrk), as a reader finds them.
    std::vector<EntryRecord> RecordsOf(const Bytes& archive) {
        EXPECT_TRUE(WriteWholeFile(scratch.At("probe.zrk"), archive));
        ArchiveEngine probe;
        probe.SetOptions(UnpackOptions(scratch.At("probe.zrk")));
        EXPECT_TRUE(probe.Open());
        return probe.Results().entries;
    }
    // a.txt and b.txt, 2000 bytes each.
    static std::vector<FixtureEntry> TwoSmallFiles() {
        return MixedEntries({{"a.txt", 2000}, {"b.txt", 2000}});
    }
    ScratchFolder scratch;
    EventLog log;
};

TEST_F(Hostile, TraversalNamesAreRefusedAndTheRestGoesOn) {
    const std::vector<std::string> bad = {"..\\evil.txt", "\\evil.txt", "C:\\evil.txt", "a\\..\\..\\evil.txt",
                                          "/tmp/evil.txt", "a/../../evil.txt", "d:evil.txt", "a\\.\\..\\evil.txt",
                                          "..", ""};
    const std::vector<FixtureEntry> entries = BadNamesAndOneGoodEntry(bad, 3000, "good\\kept.txt", 5000);
    const FixtureEntry& good = entries.back();
    for (int solid = 0; solid < 2; ++solid) {
        for (int compress = 0; compress < 2; ++compress) {
            if (solid && !compress) continue;
            FixtureOptions o;
            o.solid = solid != 0;
            o.compressData = compress != 0;
            log.Clear();
            EXPECT_TRUE(Extract(BuildCurrentArchive(entries, o)));
            EXPECT_EQ(log.Count(kEventUnsafeEntryName), static_cast<int>(bad.size()));
            EXPECT_TRUE(ReadWholeFile(scratch.At("root\\out\\good\\kept.txt")) == good.content)
                << solid << compress;
            EXPECT_FALSE(log.Saw(kEventFileCrcMismatch));
        }
    }
}

#ifndef _WIN32
TEST_F(Hostile, LinksInsideTheOutputFolderAreNotFollowed) {
    CreateDirectoryChain(scratch.At("root\\out"));
    CreateDirectoryChain(scratch.At("elsewhere"));
    ASSERT_EQ(symlink(scratch.At("elsewhere").c_str(), scratch.At("root\\out\\link").c_str()), 0);
    ASSERT_EQ(symlink(scratch.At("elsewhere\\target.txt").c_str(),
                      scratch.At("root\\out\\file-link.txt").c_str()), 0);
    const std::vector<FixtureEntry> entries =
        MixedEntries({{"link\\planted.txt", 100}, {"file-link.txt", 100}, {"fine.txt", 100}});
    log.fallback = 0;  // even "overwrite" must not write through the link
    EXPECT_TRUE(Extract(BuildCurrentArchive(entries, FixtureOptions())));
    EXPECT_EQ(log.Count(kEventUnsafeEntryName), 2);
    EXPECT_TRUE(ListEverything(scratch.At("elsewhere")).empty());
    EXPECT_TRUE(ReadWholeFile(scratch.At("root\\out\\fine.txt")) == entries[2].content);
}

// Every folder level of every entry is looked at, whether the run has met
// that folder before or made it itself: once a folder is swapped for a link
// between two entries, the entries below it are refused. A link at the name of the
// temporary file is never written through, planted before the run or just
// before the file is created; a FIFO in the target's place is asked about
// and never replaced.
TEST_F(Hostile, LinksAtEveryFolderLevelAreRefusedBeforeAndDuringTheRun) {
    const std::string out = scratch.At("root\\out");
    const std::string elsewhere = scratch.At("elsewhere");
    const std::string target = scratch.At("elsewhere\\victim.txt");
    const std::string pid = std::to_string(CurrentProcessId());
    const Bytes victim = BytesOf("not to be touched");
    const std::vector<FixtureEntry> entries = MixedEntries({
        {"link1\\a.txt", 100},              // a link as the first level
        {"real\\link2\\b.txt", 100},        // ... the second
        {"real\\deep\\link3\\c.txt", 100},  // ... the third
        {"real\\file-link.txt", 100},       // a link as the file itself
        {"real\\dangling.txt", 100},        // a link to nothing
        {"real\\t.txt", 3000},              // a link at its temporary's name
        {"real\\u.txt", 3000},              // ... planted as it is unpacked
        {"real\\fifo.txt", 100},            // a FIFO where the file goes
        {"swap\\first.txt", 100},           // makes "swap"
        {"swap\\second.txt", 100},          // finds it; then it becomes a link
        {"swap\\third.txt", 100},
        {"s2\\in\\first.txt", 100},         // the same one level down
        {"s2\\in\\second.txt", 100},
        {"s2\\in\\third.txt", 100},
    });
    const std::set<std::string> refused = {"link1\\a.txt",        "real\\link2\\b.txt", "real\\deep\\link3\\c.txt",
                                           "real\\file-link.txt", "real\\dangling.txt", "swap\\third.txt",
                                           "s2\\in\\third.txt"};
    // Where each written entry is found afterwards: the swapped folders
    // were moved aside whole.
    const std::map<std::string, std::string> foundAt = {{"real\\t.txt", "real/t.txt"},
                                                        {"real\\u.txt", "real/u.txt"},
                                                        {"swap\\first.txt", "swap-moved/first.txt"},
                                                        {"swap\\second.txt", "swap-moved/second.txt"},
                                                        {"s2\\in\\first.txt", "s2/in-moved/first.txt"},
                                                        {"s2\\in\\second.txt", "s2/in-moved/second.txt"}};
    for (int solid = 0; solid < 2; ++solid) {
        SCOPED_TRACE(solid ? "solid" : "per file");
        std::error_code ignored;
        std::filesystem::remove_all(scratch.At("root"), ignored);
        std::filesystem::remove_all(elsewhere, ignored);
        log.Clear();
        CreateDirectoryChain(scratch.At("root\\out\\real\\deep"));
        MakeFile(target, victim, 0);
        ASSERT_EQ(symlink(elsewhere.c_str(), scratch.At("root\\out\\link1").c_str()), 0);
        ASSERT_EQ(symlink(elsewhere.c_str(), scratch.At("root\\out\\real\\link2").c_str()), 0);
        ASSERT_EQ(symlink(elsewhere.c_str(), scratch.At("root\\out\\real\\deep\\link3").c_str()), 0);
        ASSERT_EQ(symlink(target.c_str(), scratch.At("root\\out\\real\\file-link.txt").c_str()), 0);
        ASSERT_EQ(symlink(scratch.At("elsewhere\\none.txt").c_str(), scratch.At("root\\out\\real\\dangling.txt").c_str()),
                  0);
        ASSERT_EQ(symlink(target.c_str(), scratch.At("root\\out\\real\\t.txt." + pid + "-0.partial").c_str()), 0);
        ASSERT_EQ(mkfifo(scratch.At("root\\out\\real\\fifo.txt").c_str(), 0600), 0);
        log.meanwhile = [&](uint32_t code, const std::string& text) {
            if (code == kEventExtractingEntry && text == JoinPath(out, "real/u.txt")) {
                ASSERT_EQ(symlink(target.c_str(), (text + "." + pid + "-0.partial").c_str()), 0);
            }
            if (code != kEventEntryExtracted) return;
            for (const char* folder : {"swap", "s2/in"}) {
                const std::string swapped = JoinPath(out, folder);
                if (text != JoinPath(swapped, "second.txt")) continue;
                ASSERT_EQ(std::rename(swapped.c_str(), (swapped + "-moved").c_str()), 0);
                ASSERT_EQ(symlink(elsewhere.c_str(), swapped.c_str()), 0);
            }
        };
        log.fallback = 0;  // even "overwrite" must not write through a link
        FixtureOptions o;
        o.solid = solid != 0;
        EXPECT_FALSE(Extract(BuildCurrentArchive(entries, o)));  // the FIFO's entry is not written
        log.meanwhile = nullptr;
        std::set<std::string> named;
        for (size_t i = 0; i < log.codes.size(); ++i) {
            if (log.codes[i] == kEventUnsafeEntryName) named.insert(log.texts[i]);
        }
        EXPECT_TRUE(named == refused);
        EXPECT_EQ(log.Count(kEventOutputExists), 1);  // the FIFO's
        EXPECT_EQ(log.Count(kEventEntryNotWritten), 1);
        EXPECT_EQ(log.TextOf(kEventEntryNotWritten), JoinPath(out, "real/fifo.txt"));
        struct stat facts;
        EXPECT_TRUE(lstat(JoinPath(out, "real/fifo.txt").c_str(), &facts) == 0 && S_ISFIFO(facts.st_mode));
        EXPECT_EQ(ListEverything(elsewhere), std::vector<std::string>{target});
        EXPECT_TRUE(ReadWholeFile(target) == victim);
        for (const FixtureEntry& entry : entries) {
            auto found = foundAt.find(entry.name);
            if (found != foundAt.end()) {
                EXPECT_TRUE(ReadWholeFile(JoinPath(out, found->second)) == entry.content) << entry.name;
            }
        }
        for (const char* name : {"real/t.txt", "real/u.txt"}) {
            const std::string link = JoinPath(out, name) + "." + pid + "-0.partial";
            EXPECT_TRUE(lstat(link.c_str(), &facts) == 0 && S_ISLNK(facts.st_mode)) << name;
        }
    }
}
#endif

TEST_F(Hostile, AbsurdCountsSizesAndOffsets) {
    const std::vector<FixtureEntry> entries = TwoSmallFiles();
    const Bytes good = BuildCurrentArchive(entries, FixtureOptions());

    {   // An entry count far beyond the directory.
        Bytes bytes = good;
        const size_t header = static_cast<size_t>(GetU64(bytes.data() + 8));
        PutU64(bytes.data() + header + 24, 0xFFFFFFFFull);
        log.fallback = 0;  // go on past the CRC mismatch
        EXPECT_FALSE(Extract(bytes, false));
    }
    {   // A header length beyond the file, and a header offset beyond it.
        Bytes bytes = good;
        const size_t header = static_cast<size_t>(GetU64(bytes.data() + 8));
        PutU64(bytes.data() + header + 8, 1ull << 40);
        EXPECT_FALSE(Extract(bytes, false));
        bytes = good;
        PutU64(bytes.data() + 8, 0xFFFFFFFFFFFFFFF0ull);
        EXPECT_FALSE(Extract(bytes, false));
    }
    struct RecordCase {
        const char* label;
        uint64_t unpacked;
        uint64_t stored;
        bool compress;
        bool solid;
    } cases[] = {
        {"huge unpacked, blocks", 1ull << 40, 0, true, false},
        {"huge unpacked, raw", 1ull << 40, 0, false, false},
        {"huge unpacked, solid", 1ull << 40, 0, true, true},
        {"stored size past the end", 2000, 1ull << 62, true, false},
        {"block longer than the entry", 1000, 0, true, false},
    };
    for (const RecordCase& c : cases) {
        FixtureOptions o;
        o.compressData = c.compress;
        o.solid = c.solid;
        std::vector<EntryRecord> records(2);
        Crc32 crc;
        for (size_t i = 0; i < 2; ++i) {
            records[i].crc = crc.Compute(entries[i].content.data(), entries[i].content.size());
            records[i].unpackedSize = entries[i].content.size();
        }
        // The first entry's real data, read with the wrong record.
        const std::vector<EntryRecord> written = RecordsOf(BuildCurrentArchive(entries, o));
        ASSERT_EQ(written.size(), 2u);
        records[0].storedSize = c.stored ? c.stored : written[0].storedSize;
        records[1].storedSize = written[1].storedSize;
        records[0].unpackedSize = c.unpacked;
        log.Clear();
        log.fallback = 0;
        EXPECT_FALSE(Extract(BuildCurrentArchive(entries, o, &records))) << c.label;
        EXPECT_TRUE(log.Saw(kEventArchiveReadFailed) || c.stored) << c.label;
    }
}

TEST_F(Hostile, BlockHeadOverOneMebibyteIsCorrupt) {
    Bytes data(8 + 1048577, 'x');
    std::memcpy(data.data(), "ZRB0", 4);
    PutU32(data.data() + 4, 1048577);
    std::vector<FixtureEntry> entries(1);
    entries[0].name = "big.bin";
    entries[0].content = Bytes(1048577, 'x');
    std::vector<EntryRecord> records(1);
    records[0].unpackedSize = 1048577;
    records[0].storedSize = data.size();
    FixtureOptions raw;
    raw.compressData = false;  // lay the crafted block in as raw data ...
    entries[0].content = data;
    Bytes archive = BuildCurrentArchive(entries, raw, &records);
    // ... and declare the data area to be blocks.
    const size_t header = static_cast<size_t>(GetU64(archive.data() + 8));
    PutU32(archive.data() + header + 4, kHeaderFilesCompressed);
    for (bool solid : {false, true}) {
        if (solid) PutU32(archive.data() + header + 4, kHeaderFilesCompressed | kHeaderSolid);
        log.Clear();
        log.fallback = 0;  // past the CRC mismatch that the patch causes
        EXPECT_FALSE(Extract(archive));
        EXPECT_TRUE(log.Saw(kEventArchiveReadFailed));
    }
}

// Cut short anywhere: per-file, solid, raw, compressed directory, encrypted.
TEST_F(Hostile, TruncationAnywhere) {
    const std::vector<FixtureEntry> entries = MixedEntries({{"a.txt", 3000}, {"sub\\b.txt", 70000}, {"c.txt", 100}});
    std::vector<Bytes> archives;
    for (int variant = 0; variant < 4; ++variant) {
        FixtureOptions o;
        o.solid = variant == 1;
        o.compressData = variant != 2;
        o.encrypt = variant == 3;
        archives.push_back(BuildCurrentArchive(entries, o));
    }
    for (size_t v = 0; v < archives.size(); ++v) {
        const Bytes& full = archives[v];
        // Every byte near the structure, every 97th inside the data.
        for (size_t cut = 0; cut < full.size(); cut += (cut < 64 || cut + 300 > full.size()) ? 1 : 97) {
            Bytes bytes(full.begin(), full.begin() + cut);
            log.Clear();
            log.fallback = 0;
            ArchiveEngine reader;
            ASSERT_TRUE(WriteWholeFile(scratch.At("t.zrk"), bytes));
            EngineOptions readerOptions = UnpackOptions(scratch.At("t.zrk"), scratch.At("root\\out"));
            readerOptions.encryptHeader = v == 3;
            ASSERT_TRUE(ReadyEngine(reader, readerOptions, log));
            EXPECT_FALSE(reader.Open()) << v << " at " << cut;
        }
    }
    // A whole directory but a data area cut at each block boundary: the
    // directory moves to the front of the cut (a legacy archive keeps it
    // there), so the data really ends early.
    FixtureOptions solid;
    solid.solid = true;
    const std::vector<FixtureEntry> big = MixedEntries({{"x.bin", 1048576 + 5000}, {"y.bin", 1048576}}, 4);
    solid.afterLead = false;
    const Bytes legacy = BuildLegacyArchive(big, solid);
    const uint32_t headerLength = GetU32(legacy.data() + 12);
    size_t at = headerLength;
    std::vector<size_t> boundaries;
    while (at + 8 <= legacy.size()) {
        boundaries.push_back(at);
        const uint8_t* head = legacy.data() + at;
        const uint32_t length = GetU32(head + 4);
        at += std::memcmp(head, "ZRB0", 4) == 0 ? 8 + length
              : std::memcmp(head, "ZRB1", 4) == 0 ? 24 + GetU32(head + 16) + GetU32(head + 20)
                                                  : 28 + GetU32(head + 16) + GetU32(head + 20);
    }
    ASSERT_GE(boundaries.size(), 3u);
    for (size_t boundary : boundaries) {
        for (size_t cut : {boundary, boundary + 4, boundary + 30}) {
            log.Clear();
            EXPECT_FALSE(Extract(Bytes(legacy.begin(), legacy.begin() + cut))) << cut;
            EXPECT_TRUE(log.Saw(kEventArchiveReadFailed)) << cut;
        }
    }
}

// A folder entry has no data: a stored size in its record moves nothing.
TEST_F(Hostile, FolderEntryNeverMovesTheDataOffset) {
    std::vector<FixtureEntry> entries(2);
    entries[0].name = "folder";
    entries[0].attributes = kAttributeDirectory;
    entries[1].name = "after.txt";
    entries[1].content = MakeData(DataKind::kMixed, 4000, 8);
    for (bool compress : {false, true}) {
        FixtureOptions o;
        o.compressData = compress;
        std::vector<EntryRecord> records = RecordsOf(BuildCurrentArchive(entries, o));
        ASSERT_EQ(records.size(), 2u);
        records[0].storedSize = 1234;
        log.Clear();
        EXPECT_TRUE(Extract(BuildCurrentArchive(entries, o, &records)));
        EXPECT_FALSE(log.Saw(kEventFileCrcMismatch));
        EXPECT_TRUE(ReadWholeFile(scratch.At("root\\out\\after.txt")) == entries[1].content);
        EXPECT_TRUE(PathExists(scratch.At("root\\out\\folder")));
    }
}

// A directory whose length claims the rest of a large file (sparse, so it
// costs the disk nothing): Open fails without taking that much memory or
// reading it all, on 32-bit Windows as well as natively. With an entry
// count that a directory of that length could belong to, the directory is
// read in pieces, and memory running out is a failed open, not a crash.
TEST_F(Hostile, DirectoryLengthClaimingALargeSparseFile) {
    const std::vector<FixtureEntry> entries = TwoSmallFiles();
    FixtureOptions compressedBody;
    compressedBody.compressBody = true;
    struct Case {
        const char* label;
        uint64_t fileSize;
        uint64_t count;  // 0: as built
        bool compressed;
    } cases[] = {
        {"768 MiB, two entries", 768ull << 20, 0, false},
        {"768 MiB, two entries, compressed body", 768ull << 20, 0, true},
        {"3 GiB, two entries", 3ull << 30, 0, false},
        {"96 MiB, the largest count", 96ull << 20, 0xFFFFFFFFull, true},
    };
    for (const Case& c : cases) {
        const Bytes good = BuildCurrentArchive(entries, c.compressed ? compressedBody : FixtureOptions());
        Bytes bytes = good;
        const size_t header = static_cast<size_t>(GetU64(bytes.data() + 8));
        PutU64(bytes.data() + header + 8, c.fileSize - header);
        if (c.count != 0) PutU64(bytes.data() + header + 24, c.count);
        const std::string path = scratch.At("sparse.zrk");
        ASSERT_TRUE(WriteWholeFile(path, bytes));
        {
            FileStream file;
            ASSERT_TRUE(file.Open(path, ModeReadWrite)) << c.label;
            ASSERT_TRUE(file.Seek(c.fileSize - 1)) << c.label;
            const uint8_t last = 0;
            ASSERT_EQ(file.Write(&last, 1), 1u) << c.label;
        }
        ArchiveEngine reader;
        log.Clear();
        log.fallback = 0;  // go on past a CRC mismatch, as deep as it gets
        try {
            ASSERT_TRUE(ReadyEngine(reader, UnpackOptions(path), log));
            EXPECT_FALSE(reader.Open()) << c.label;
        } catch (const VmlException& e) {
            EXPECT_EQ(e.Code(), static_cast<uint32_t>(kVmlReadFailure)) << c.label;
        }
        reader.Close();
        std::remove(MakeFullPath(path).c_str());
    }
}
