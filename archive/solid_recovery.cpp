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
//   known as well.
//
// The search costs time in proportion to the bytes behind the damage: the
// data area is read (and decrypted) once, window by window; every candidate
// is looked at once, in order, its own head straight from the window; the
// heads of a chain that breaks are remembered in an ordered set, so no head
// is walked twice, and what lies behind the candidate being looked at is
// forgotten. One budget bounds everything the search reads and every byte
// of keystream it draws, with and without a key; when it runs out, or when
// nothing is found, the rest of the stream is lost.
//
// With a key the keystream runs from the first byte of the data area, so
// the keystream at any position is known: a cursor is moved forward to it,
// from the place where the stream last went on behind damage (or from the
// start), never from the start again for every damaged block.
#include <cstring>
#include <vector>

#include "archive/solid_recovery.h"

#include "archive/entry_keys.h"
#include "codec/block_head.h"
#include "platform/stream.h"
#include "platform/vml_exception.h"

// A keystream at a known archive position; moves forward only.
struct SolidRecovery::KeystreamCursor {
    KeystreamCipher cipher;
    uint64_t position = 0;
    bool active = false;  // no key: the bytes are stored as they are

    // Moves to `target`, drawing the keystream in between. False when the
    // target lies behind, or when the budget runs out.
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

// What one search may cost, in bytes read from the archive and keystream
// drawn: a few times the data area behind the damage, so a search costs at
// worst a few passes over it.
static uint64_t SearchBudget(uint64_t from, uint64_t dataEnd) {
    return 4 * (dataEnd > from ? dataEnd - from : 0) + (16u << 20);
}

// Reading a head from the file costs a seek and a read: it is charged as
// this many bytes, whatever its length.
const uint64_t kHeadReadCost = 64;

static bool Spend(uint64_t* budget, uint64_t cost) {
    if (cost > *budget) return false;
    *budget -= cost;
    return true;
}

// The keystream at `position`: from the place the stream last went on
// behind damage when that is not behind it, else from the data area's start.
SolidRecovery::KeystreamCursor SolidRecovery::CursorAt(uint64_t position) {
    KeystreamCursor cursor;
    cursor.position = search_.dataStart;
    cursor.active = search_.encrypted;
    if (cursor.active) {
        if (resumeCipherAt_ != 0 && resumeCipherAt_ >= cursor.position && resumeCipherAt_ <= position) {
            cursor.cipher = resumeCipher_;
            cursor.position = resumeCipherAt_;
        } else {
            cursor.cipher.SetKey(StreamKey(search_.key));
        }
    }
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

// The head in `bytes` (plaintext, `available` of them): true when a decoder
// would accept it and its block fits in `room`, the bytes of the data area
// from the head on.
static bool SaneHead(const uint8_t* bytes, uint64_t available, uint64_t room, uint32_t* unpacked,
                     uint64_t* containerLength) {
    if (available < kHeadStartLength) return false;
    BlockHead head = ReadHeadStart(bytes);
    if (head.form == BlockForm::kUnknown) return false;
    if (head.form != BlockForm::kStored) {
        if (available < head.HeadLength()) return false;
        ReadCodedHeadFields(bytes, &head);
    }
    try {
        CheckHead(head);
    } catch (const VmlException&) {
        return false;
    }
    if (head.length == 0 || head.ContainerLength() > room) return false;
    *unpacked = head.length;
    *containerLength = head.ContainerLength();
    return true;
}

// Reads and checks the block head at `position` from the file; true when it
// is one a decoder would accept and the block ends inside the data area.
// `cursor` must not lie behind `position`; it is left behind the head.
bool SolidRecovery::ProbeHead(uint64_t position, KeystreamCursor& cursor, uint64_t* budget,
                              uint32_t* unpacked, uint64_t* end) {
    if (position >= search_.dataEnd || search_.dataEnd - position < kHeadStartLength) return false;
    if (!Spend(budget, kHeadReadCost) || !cursor.AdvanceTo(position, budget)) return false;
    uint8_t bytes[kWordHeadLength];
    if (!ReadAt(*archive_, position, bytes, kHeadStartLength)) return false;
    cursor.Decrypt(bytes, kHeadStartLength);
    const BlockForm form = FormOfTag(bytes);
    uint32_t available = kHeadStartLength;
    if (form == BlockForm::kFixed || form == BlockForm::kWithWord) {
        const uint32_t headLength = form == BlockForm::kFixed ? kFixedHeadLength : kWordHeadLength;
        if (search_.dataEnd - position < headLength) return false;
        if (!ReadAt(*archive_, position + kHeadStartLength, bytes + kHeadStartLength,
                    headLength - kHeadStartLength)) {
            return false;
        }
        cursor.Decrypt(bytes + kHeadStartLength, headLength - kHeadStartLength);
        available = headLength;
    }
    uint64_t length = 0;
    if (!SaneHead(bytes, available, search_.dataEnd - position, unpacked, &length)) return false;
    *end = position + length;
    return true;
}

// The window of the data area the search has read and decrypted, and the
// cursors it draws the keystream of other heads with.
struct SolidRecovery::ResyncWindow {
    std::vector<uint8_t> bytes;
    uint64_t at = 0;          // archive position of bytes[0]
    uint32_t count = 0;       // bytes of it read
    KeystreamCursor start;    // the keystream at `at`
    KeystreamCursor behind;   // the keystream at at + count
    KeystreamCursor ahead;    // for heads behind the window; forward only
};

// The head at `position` (not behind the window's start): from the window
// when it lies there whole, else from the file with a cursor that is not
// behind it.
bool SolidRecovery::HeadOnChain(uint64_t position, ResyncWindow& window, uint64_t* budget,
                                uint32_t* unpacked, uint64_t* end) {
    const uint64_t offset = position - window.at;
    if (offset < window.count &&
        (window.count - offset >= kWordHeadLength || window.at + window.count == search_.dataEnd)) {
        uint64_t length = 0;
        if (!SaneHead(window.bytes.data() + offset, window.count - offset, search_.dataEnd - position,
                      unpacked, &length)) {
            return false;
        }
        *end = position + length;
        return true;
    }
    if (window.ahead.position > position) window.ahead = window.behind;
    if (window.ahead.position > position) window.ahead = window.start;
    return ProbeHead(position, window.ahead, budget, unpacked, end);
}

// Walks the heads from `candidate` on. True when they chain up to exactly
// the end of the data area with every block but the last holding 1 MiB;
// then `unpacked` is what the chain holds. The heads behind the candidate
// of a chain that breaks are added to `rejected`.
bool SolidRecovery::ChainReachesEnd(uint64_t candidate, ResyncWindow& window, uint64_t* budget,
                                    std::set<uint64_t>& rejected, uint64_t* unpacked) {
    const uint64_t remaining = search_.total - search_.fetched;
    std::vector<uint64_t> walked;
    uint64_t sum = 0;
    uint64_t position = candidate;
    for (;;) {
        if (rejected.count(position) != 0) break;
        walked.push_back(position);
        uint32_t length = 0;
        uint64_t end = 0;
        if (!HeadOnChain(position, window, budget, &length, &end)) break;
        sum += length;
        if (sum > remaining) break;
        if (end == search_.dataEnd) {
            *unpacked = sum;
            return true;
        }
        if (length != search_.pieceSize) break;
        position = end;
    }
    // Later chains start behind this candidate: it is never met again.
    if (walked.size() > 1) rejected.insert(walked.begin() + 1, walked.end());
    return false;
}

// Where the stream goes on behind the block at `failedAt`: the archive
// position of the next good block, the unpacked position of the stream
// there, and the keystream there.
bool SolidRecovery::SearchResume(uint64_t failedAt, uint64_t* resumeAt, uint64_t* unpackedAt,
                                 KeystreamCursor* cursor) {
    if (search_.fetched >= search_.total || failedAt >= search_.dataEnd) return false;
    const uint64_t remaining = search_.total - search_.fetched;
    uint64_t budget = SearchBudget(failedAt, search_.dataEnd);

    // The damaged block's own head, and a sane one right behind it.
    const KeystreamCursor atFailure = CursorAt(failedAt);
    KeystreamCursor probe = atFailure;
    uint32_t length = 0;
    uint64_t end = 0;
    if (ProbeHead(failedAt, probe, &budget, &length, &end)) {
        uint32_t nextLength = 0;
        uint64_t nextEnd = 0;
        KeystreamCursor next = probe;
        if (end == search_.dataEnd && length == remaining) {
            *resumeAt = end;
            *unpackedAt = search_.total;
            *cursor = next;
            return true;
        }
        if (end < search_.dataEnd && length == search_.pieceSize && length < remaining &&
            ProbeHead(end, next, &budget, &nextLength, &nextEnd)) {
            *resumeAt = end;
            *unpackedAt = search_.fetched + length;
            *cursor = probe;
            cursor->AdvanceTo(end, &budget);
            return true;
        }
    }

    // A search for the first head that chains up to the end. Windows
    // overlap by a head's length less one byte, so every head that starts
    // in a window but the last lies in it whole.
    const uint32_t kWindowSize = 65536;
    const uint32_t kOverlap = kWordHeadLength - 1;
    std::set<uint64_t> rejected;
    ResyncWindow window;
    window.bytes.resize(kWindowSize);
    window.at = failedAt + 1;
    window.start = atFailure;
    if (!window.start.AdvanceTo(window.at, &budget)) return false;
    window.ahead = window.start;
    while (window.at < search_.dataEnd && search_.dataEnd - window.at >= kHeadStartLength) {
        const uint64_t left = search_.dataEnd - window.at;
        window.count = left < kWindowSize ? static_cast<uint32_t>(left) : kWindowSize;
        const bool last = window.at + window.count == search_.dataEnd;
        if (!Spend(&budget, window.count)) return false;
        if (!ReadAt(*archive_, window.at, window.bytes.data(), window.count)) return false;
        // The keystream is drawn once: up to where the next window starts,
        // then over the overlap.
        const uint32_t visit = last ? window.count - 3 : window.count - kOverlap;
        window.behind = window.start;
        window.behind.Decrypt(window.bytes.data(), visit);
        const KeystreamCursor next = window.behind;
        window.behind.Decrypt(window.bytes.data() + visit, window.count - visit);
        for (uint32_t i = 0; i < visit; ++i) {
            const uint8_t* tag = window.bytes.data() + i;
            if (tag[0] != 'Z' || FormOfTag(tag) == BlockForm::kUnknown) continue;
            const uint64_t candidate = window.at + i;
            rejected.erase(rejected.begin(), rejected.lower_bound(candidate));
            uint64_t held = 0;
            if (ChainReachesEnd(candidate, window, &budget, rejected, &held) && held < remaining) {
                *resumeAt = candidate;
                *unpackedAt = search_.total - held;
                *cursor = window.start;
                return cursor->AdvanceTo(candidate, &budget);
            }
        }
        if (last) break;
        window.at += visit;
        window.start = next;
    }
    return false;
}

bool SolidRecovery::FindResume(Stream& archive, const SolidSearch& search, uint64_t failedAt,
                               SolidResume* resume) {
    archive_ = &archive;
    search_ = search;
    KeystreamCursor cursor;
    const bool found = SearchResume(failedAt, &resume->at, &resume->unpackedAt, &cursor);
    archive_ = nullptr;
    if (!found) return false;
    resume->keyed = cursor.active;
    if (cursor.active) {
        resume->cipher = cursor.cipher;
        // Damage further on is searched from here, not from the start.
        resumeCipher_ = cursor.cipher;
        resumeCipherAt_ = resume->at;
    }
    return true;
}
