/*
 * Builds two kinds of archive in memory. MakeSolidArchive lays generated files end to end, cuts
 * the stream into 1 MiB blocks, damages and encrypts them on request, and returns names, contents
 * and block offsets for callers to compare with. MakeDirectoryBomb leaves the data area empty and
 * repeats one cached block of compressed zeros as the directory body. Both hand the finished parts
 * to AssembleArchive.
 */
#include "hostile_archives.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "archive/archive_format.h"
#include "archive/entry_keys.h"
#include "archive_assembly.h"
#include "crypto/crc32.h"
#include "test_content.h"

namespace {

const uint32_t kPiece = 1048576;

}  // namespace

HostileArchive MakeSolidArchive(const SolidArchiveShape& shape) {
    HostileArchive result;
    const uint32_t files = shape.blocks * shape.filesPerBlock;
    // filesPerBlock must not be zero, and files line up with blocks only if it divides 1 MiB: 2
    // gives 524288 bytes each, 3 gives 349525, one byte short per piece.
    const size_t fileSize = kPiece / shape.filesPerBlock;
    Bytes stream;
    for (uint32_t i = 0; i < files; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "solid\\file%03u.dat", i);
        result.names.push_back(name);
        // Half text-like, half random: coded blocks of a bit over half a MiB.
        const DataKind kind = i % 2 == 0 ? DataKind::kMixed : DataKind::kRandom;
        result.contents.push_back(MakeData(kind, fileSize, shape.seed + i));
        stream.insert(stream.end(), result.contents.back().begin(), result.contents.back().end());
    }
    Bytes data;
    for (size_t at = 0; at < stream.size(); at += kPiece) {
        result.blockStarts.push_back(kLeadRecordSize + data.size());
        const uint32_t length = static_cast<uint32_t>(std::min<size_t>(kPiece, stream.size() - at));
        if (shape.codedBlocks) AppendCodedBlock(data, stream.data() + at, length);
        else AppendStoredBlock(data, stream.data() + at, length);
    }
    result.blockStarts.push_back(kLeadRecordSize + data.size());
    if (shape.damageFirstTag) std::memset(data.data(), 0, 4);
    // Candidate tags behind the zeroed one, as far as the data area goes.
    const uint64_t end = std::min<uint64_t>(data.size(), 4 + shape.candidateBytes);
    // Tags overwrite the data in place, so blockStarts stays valid. Only whole 8-byte candidates
    // are written: 20 candidate bytes give end 24 and tags at 4 and 12.
    for (uint64_t at = 4; at + 8 <= end; at += 8) {
        std::memcpy(data.data() + at, "ZRB0", 4);
        std::memset(data.data() + at + 4, 0, 4);
    }
    // Encryption comes after the damage, so that decrypting brings back the zeroed tag and the
    // candidates.
    if (shape.encrypt) EncryptFrom(data, 0, StreamKey(shape.key));
    Bytes body(files * kEntryRecordSize);
    Crc32 crc;
    for (uint32_t i = 0; i < files; ++i) {
        EntryRecord record;
        // Taken from the original contents, so damage to the data area leaves the directory
        // unchanged.
        record.crc = crc.Compute(result.contents[i].data(), result.contents[i].size());
        record.attributes = 0x20;
        record.lastWriteTime = 132000000000000000ull + i;
        record.unpackedSize = result.contents[i].size();
        WriteEntryRecord(record, body.data() + i * kEntryRecordSize);
    }
    for (const std::string& name : result.names) AppendStoredName(body, name);
    const uint32_t flags = kHeaderSolid | kHeaderFilesCompressed | (shape.encrypt ? kHeaderFilesEncrypted : 0);
    result.bytes = AssembleArchive(data, HeaderBlockOf(flags, files, body, shape.encrypt, shape.key));
    return result;
}

const Bytes& ZeroMebibyteBlock() {
    static const Bytes block = [] {
        Bytes zeros(kPiece, 0);
        Bytes out;
        AppendCodedBlock(out, zeros.data(), kPiece);
        return out;
    }();
    return block;
}

Bytes MakeDirectoryBomb(const DirectoryBombShape& shape) {
    // Widened before multiplying: from 4096 copies on, the product no longer fits 32 bits.
    const uint64_t plainLength = static_cast<uint64_t>(shape.copies) * kPiece;
    // A reader's bound for a count: a record and the longest name per entry.
    const uint64_t perEntry = kEntryRecordSize + 2 + shape.longestName;
    // Rounds up, so that count * perEntry reaches plainLength; a shorter longestName raises the
    // count.
    const uint32_t count =
        shape.entryCount != 0 ? shape.entryCount : static_cast<uint32_t>((plainLength + perEntry - 1) / perEntry);
    Bytes body(8);
    PutU64(body.data(), plainLength);
    const Bytes& block = ZeroMebibyteBlock();
    for (uint32_t i = 0; i < shape.copies; ++i) body.insert(body.end(), block.begin(), block.end());
    const uint32_t flags = kHeaderBodyCompressed | kHeaderFilesCompressed;
    return AssembleArchive(Bytes(), HeaderBlockOf(flags, count, body, false, ""));
}
