// Going on behind a damaged block of a solid archive.
//
// Every block of a solid stream starts its models afresh and every block but
// the last holds exactly 1 MiB, so the entries behind a block that cannot be
// decoded can still be given back once the next good block is found:
//
// - When the damaged block's head is whole (a known tag, sane lengths, the
//   block ends inside the data area) and a sane head follows right behind it,
//   the stream goes on there; the damaged block's unpacked length is known
//   from its head.
// - Otherwise the data area is searched, byte by byte, for a block tag whose
//   head starts a chain of heads that ends exactly at the end of the data
//   area, every block on it but the last holding 1 MiB. The unpacked bytes of
//   that chain are the end of the stream, so the bytes lost in between are
//   known as well. A candidate whose chain breaks is remembered, with every
//   head on it, and never walked again.
//
// With a key the keystream runs from the first byte of the data area, so
// the keystream at any position is known: a cursor keyed at the start is
// moved forward to it. When nothing is found, the rest of the stream is lost.
#include <algorithm>
#include <cstring>

#include "archive/archive_engine.h"
#include "codec/block_head.h"
#include "platform/vml_exception.h"

// A keystream at a known archive position; moves forward only.
struct ArchiveEngine::KeystreamCursor {
    KeystreamCipher cipher;
    uint64_t position = 0;
    bool active = false;  // no key: the bytes are stored as they are

    // Moves to `target`, drawing the keystream in between. False when the
    // target lies behind, or when the budget of drawn bytes runs out.
    bool AdvanceTo(uint64_t target, uint64_t* budget) {
        if (target < position) return false;
        uint64_t left = target - position;
        if (!active) {
            position = target;
            return true;
        }
        if (left > *budget) return false;
        *budget -= left;
        uint8_t scratch[4096];
        while (left > 0) {
            const size_t step = left < sizeof scratch ? static_cast<size_t>(left) : sizeof scratch;
            cipher.Decrypt(scratch, step);
            left -= step;
        }
        position = target;
        return true;
    }
    void Decrypt(uint8_t* bytes, uint32_t count) {
        if (active) cipher.Decrypt(bytes, count);
        position += count;
    }
};

// How far a cursor may be moved during one search: a few times the data
// area behind the damage, so a search costs at worst a few passes over it.
static uint64_t DrawBudget(uint64_t from, uint64_t dataEnd) {
    return 4 * (dataEnd > from ? dataEnd - from : 0) + (16u << 20);
}

ArchiveEngine::KeystreamCursor ArchiveEngine::CursorAt(uint64_t position) {
    KeystreamCursor cursor;
    cursor.position = static_cast<uint64_t>(archiveStart) + dataStart;
    cursor.active = encryptFiles != 0;
    if (cursor.active) cursor.cipher.SetKey(BaseKey());
    uint64_t unlimited = UINT64_MAX;
    cursor.AdvanceTo(position, &unlimited);
    return cursor;
}

static bool ReadAt(Stream& archive, uint64_t position, uint8_t* buffer, uint32_t count) {
    if (!archive.Seek(position)) return false;
    uint32_t got = 0;
    while (got < count) {
        const uint32_t n = archive.Read(buffer + got, count - got);
        if (n == 0) return false;
        got += n;
    }
    return true;
}

// Reads and checks the block head at `position`; true when it is one a
// decoder would accept and the block ends inside the data area. `cursor`
// must not lie behind `position`; it is left behind the head.
bool ArchiveEngine::ProbeHead(uint64_t position, KeystreamCursor& cursor, uint64_t* budget,
                              uint32_t* unpacked, uint64_t* end) {
    if (position >= dataEnd_ || dataEnd_ - position < kHeadStartLength) return false;
    if (!cursor.AdvanceTo(position, budget)) return false;
    uint8_t bytes[kWordHeadLength];
    if (!ReadAt(*archiveStream, position, bytes, kHeadStartLength)) return false;
    cursor.Decrypt(bytes, kHeadStartLength);
    BlockHead head = ReadHeadStart(bytes);
    if (head.form == BlockForm::kUnknown) return false;
    const uint32_t headLength = head.HeadLength();
    if (head.form != BlockForm::kStored) {
        if (dataEnd_ - position < headLength) return false;
        if (!ReadAt(*archiveStream, position + kHeadStartLength, bytes + kHeadStartLength,
                    headLength - kHeadStartLength)) {
            return false;
        }
        cursor.Decrypt(bytes + kHeadStartLength, headLength - kHeadStartLength);
        ReadCodedHeadFields(bytes, &head);
    }
    try {
        CheckHead(head);
    } catch (const VmlException&) {
        return false;
    }
    if (head.length == 0 || head.ContainerLength() > dataEnd_ - position) return false;
    *unpacked = head.length;
    *end = position + head.ContainerLength();
    return true;
}

// Walks the heads from `position` on. True when they chain up to exactly the
// end of the data area with every block but the last holding 1 MiB; then
// `unpacked` is what the chain holds. The heads of a chain that breaks are
// added to `rejected`.
bool ArchiveEngine::ChainReachesEnd(uint64_t position, KeystreamCursor cursor, uint64_t* budget,
                                    std::vector<uint64_t>& rejected, uint64_t* unpacked) {
    const uint64_t remaining = solidTotal_ - solidFetched_;
    std::vector<uint64_t> walked;
    uint64_t sum = 0;
    for (;;) {
        if (std::binary_search(rejected.begin(), rejected.end(), position)) break;
        walked.push_back(position);
        uint32_t length = 0;
        uint64_t end = 0;
        if (!ProbeHead(position, cursor, budget, &length, &end)) break;
        sum += length;
        if (sum > remaining) break;
        if (end == dataEnd_) {
            *unpacked = sum;
            return true;
        }
        if (length != kPieceSize) break;
        position = end;
    }
    rejected.insert(rejected.end(), walked.begin(), walked.end());
    std::sort(rejected.begin(), rejected.end());
    return false;
}

// Where the stream goes on behind the block at `failedAt`: the archive
// position of the next good block, the unpacked position of the stream
// there, and the keystream there.
bool ArchiveEngine::FindSolidResume(uint64_t failedAt, uint64_t* resumeAt, uint64_t* unpackedAt,
                                    KeystreamCursor* cursor) {
    if (solidFetched_ >= solidTotal_ || failedAt >= dataEnd_) return false;
    const uint64_t remaining = solidTotal_ - solidFetched_;
    uint64_t budget = DrawBudget(failedAt, dataEnd_);

    // The damaged block's own head, and a sane one right behind it.
    KeystreamCursor probe = CursorAt(failedAt);
    uint32_t length = 0;
    uint64_t end = 0;
    if (ProbeHead(failedAt, probe, &budget, &length, &end)) {
        uint32_t nextLength = 0;
        uint64_t nextEnd = 0;
        KeystreamCursor next = probe;
        if (end == dataEnd_ && length == remaining) {
            *resumeAt = end;
            *unpackedAt = solidTotal_;
            *cursor = next;
            return true;
        }
        if (end < dataEnd_ && length == kPieceSize && length < remaining &&
            ProbeHead(end, next, &budget, &nextLength, &nextEnd)) {
            *resumeAt = end;
            *unpackedAt = solidFetched_ + length;
            *cursor = probe;
            cursor->AdvanceTo(end, &budget);
            return true;
        }
    }

    // A search for the first head that chains up to the end.
    std::vector<uint64_t> rejected;
    const uint32_t kWindow = 65536;
    std::vector<uint8_t> window(kWindow);
    uint64_t windowAt = failedAt + 1;
    KeystreamCursor scan = CursorAt(windowAt);
    while (windowAt < dataEnd_ && dataEnd_ - windowAt >= kHeadStartLength) {
        const uint64_t left = dataEnd_ - windowAt;
        const uint32_t count = left < kWindow ? static_cast<uint32_t>(left) : kWindow;
        const KeystreamCursor atWindow = scan;
        if (!ReadAt(*archiveStream, windowAt, window.data(), count)) return false;
        scan.Decrypt(window.data(), count);
        for (uint32_t i = 0; i + 4 <= count; ++i) {
            if (window[i] != 'Z' || FormOfTag(window.data() + i) == BlockForm::kUnknown) continue;
            const uint64_t candidate = windowAt + i;
            KeystreamCursor at = atWindow;
            if (!at.AdvanceTo(candidate, &budget)) return false;
            uint64_t held = 0;
            if (ChainReachesEnd(candidate, at, &budget, rejected, &held) && held < remaining) {
                *resumeAt = candidate;
                *unpackedAt = solidTotal_ - held;
                *cursor = at;
                return true;
            }
        }
        if (count < kWindow) break;
        // The next window starts a tag's length before this one's end, so
        // no tag is missed across the seam.
        windowAt += count - 3;
        scan = atWindow;
        if (!scan.AdvanceTo(windowAt, &budget)) return false;
    }
    return false;
}

// The block at `failedAt` could not be read: the bytes up to the next good
// block become a damaged span, and reading goes on there (with the keystream
// of that position). When no good block follows, the rest of the stream is
// damaged.
void ArchiveEngine::SkipDamagedSolid(Stream& archive, uint64_t failedAt) {
    uint64_t resumeAt = 0;
    uint64_t unpackedAt = 0;
    KeystreamCursor cursor;
    if (!FindSolidResume(failedAt, &resumeAt, &unpackedAt, &cursor)) {
        // Nothing more can be read: every byte still asked for is lost.
        const uint64_t lost = solidTotal_ > solidFetched_ ? solidTotal_ - solidFetched_ : 0;
        solidDamagedLeft_ = UINT64_MAX;
        solidFetched_ = solidTotal_;
        solidBlockAt_ = dataEnd_;
        AddProgress(lost);
        return;
    }
    solidDamagedLeft_ = unpackedAt - solidFetched_;
    solidFetched_ = unpackedAt;
    solidBlockAt_ = resumeAt;
    if (!archive.Seek(resumeAt)) throw VmlException(kVmlReadFailure);
    if (cursor.active) cipher = cursor.cipher;
    AddProgress(solidDamagedLeft_);
}
