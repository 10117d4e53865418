#include "codec/inverse_transform.h"

#include <algorithm>
#include <cstring>

namespace {

// A link: the row it leads to, shifted up by 8, with the first-column byte
// of the row it belongs to (the byte to write for that row) below.
// Rows are below 2^20; the top bit of a link marks the row it belongs to
// as the start of a piece of the walk (below).
const uint32_t kStartMark = 0x80000000u;
uint32_t NextRow(uint32_t link) { return (link >> 8) & 0xFFFFFu; }
uint8_t RowByte(uint32_t link) { return static_cast<uint8_t>(link); }

// links[p], the link of row p to the row after it. T is taken in four
// quarters, each with its own counts and next free rows, one position of
// each quarter in turn: a run of one byte, which T is full of, then makes
// four independent chains of increments through memory instead of one.
// The rows of a byte still go to its positions in ascending order, since
// every quarter's rows come after those of the quarters before it.
const uint32_t kQuarters = 4;

void BuildLinks(const uint8_t* lastColumn, uint32_t length, uint32_t* links) {
    const uint32_t quarter = length / kQuarters;
    const uint32_t lastStart = (kQuarters - 1) * quarter;
    uint32_t next[kQuarters][256] = {};
    for (uint32_t i = 0; i < quarter; ++i) {
        for (uint32_t q = 0; q < kQuarters; ++q) ++next[q][lastColumn[q * quarter + i]];
    }
    for (uint32_t i = lastStart + quarter; i < length; ++i) ++next[kQuarters - 1][lastColumn[i]];
    uint32_t sum = 0;
    for (uint32_t c = 0; c < 256; ++c) {
        for (uint32_t q = 0; q < kQuarters; ++q) {
            const uint32_t count = next[q][c];
            next[q][c] = sum;
            sum += count;
        }
    }
    for (uint32_t i = 0; i < quarter; ++i) {
        for (uint32_t q = 0; q < kQuarters; ++q) {
            const uint32_t at = q * quarter + i;
            const uint32_t c = lastColumn[at];
            links[next[q][c]++] = (at << 8) | c;
        }
    }
    for (uint32_t at = lastStart + quarter; at < length; ++at) {
        const uint32_t c = lastColumn[at];
        links[next[kQuarters - 1][c]++] = (at << 8) | c;
    }
}

// The walk from the primary row is one chain of dependent random loads.
// It is cut into pieces that are walked side by side, so that their loads
// overlap: pieces start at rows spread over the table (the primary row
// among them) and each ends where the walk reaches the start of another.
// A piece is written to its own slot of the staging bytes; one that fills
// its slot goes on in a new piece. Last, the pieces are copied out in the
// order of the walk from the primary row, over and over when that walk
// comes back to its start before N bytes (when the rows form several
// cycles, as for a periodic block).
class PieceWalk {
public:
    static constexpr uint32_t kSlotBytes = 4096;
    static constexpr uint32_t kMaxStarts = 256;
    static constexpr uint32_t kLanes = 16;

    PieceWalk(uint32_t* links, uint32_t length, uint32_t primaryIndex, uint8_t* staging)
        : links_(links), length_(length), staging_(staging) {
        PickStarts(primaryIndex);
    }

    // The lanes step in turn, in batches short enough that no slot fills
    // within one; a lane whose piece reaches a marked row takes the next
    // start at once, and one whose slot is full goes on in a new piece
    // after the batch.
    void Walk() {
        // The first starts are taken as the step before step 0 (modulo 2^32).
        const uint32_t beforeFirstStep = ~0u;
        uint32_t lanes = 0;
        while (lanes < kLanes && nextStart_ < starts_) StartLane(lanes++, beforeFirstStep);
        const uint32_t* const links = links_;
        uint8_t* const staging = staging_;
        while (lanes > 0) {
            uint32_t batch = kSlotBytes;
            for (uint32_t l = 0; l < lanes; ++l) batch = std::min(batch, kSlotBytes - Written(l, 0));
            for (uint32_t t = 0; t < batch; ++t) {
                for (uint32_t l = 0; l < lanes;) {
                    const uint32_t link = links[rows_[l]];
                    if ((link & kStartMark) == 0) {
                        staging[offsets_[l] + t] = RowByte(link);
                        rows_[l] = NextRow(link);
                        ++l;
                    } else if (EndAtStart(l, t)) {
                        ++l;
                    } else {
                        MoveLane(--lanes, l);  // the lane moved here has yet to take step t
                    }
                }
            }
            for (uint32_t l = 0; l < lanes; ++l) {
                offsets_[l] += batch;
                if (Written(l, 0) == kSlotBytes) {
                    pieceLength_[lanePieces_[l]] = kSlotBytes;
                    nextPiece_[lanePieces_[l]] = pieces_;
                    OpenSlot(l, pieces_++, 0);
                }
            }
        }
    }

    // The walk from the primary row, piece by piece, until N bytes or until
    // it is back at its start; then the cycle it went round repeats.
    void CopyOut(uint8_t* output) const {
        uint32_t piece = primaryPiece_;
        uint32_t done = 0;
        do {
            const uint32_t count = std::min(pieceLength_[piece], length_ - done);
            std::memcpy(output + done, staging_ + size_t(piece) * kSlotBytes, count);
            done += count;
            piece = nextPiece_[piece];
        } while (done < length_ && piece != primaryPiece_);
        // done stays a whole number of rounds: the copy doubles it.
        while (done < length_) {
            const uint32_t count = std::min(done, length_ - done);
            std::memcpy(output + done, output, count);
            done += count;
        }
    }

private:
    // Start rows spread evenly, the primary row among them, in ascending
    // order; their links are marked. Piece i is the one from start row i.
    void PickStarts(uint32_t primaryIndex) {
        const uint32_t count = std::min(kMaxStarts, std::max(1u, length_ / kSlotBytes));
        const uint32_t step = length_ / count;
        for (uint32_t i = 0; i < count; ++i) startRows_[starts_++] = i * step;
        if (primaryIndex % step != 0 || primaryIndex / step >= count) startRows_[starts_++] = primaryIndex;
        std::sort(startRows_, startRows_ + starts_);
        primaryPiece_ = PieceStartingAt(primaryIndex);
        for (uint32_t i = 0; i < starts_; ++i) links_[startRows_[i]] |= kStartMark;
        pieces_ = starts_;
    }

    uint32_t PieceStartingAt(uint32_t row) const {
        return uint32_t(std::lower_bound(startRows_, startRows_ + starts_, row) - startRows_);
    }

    // Lane l writes its step t at offsets_[l] + t (modulo 2^32).
    void OpenSlot(uint32_t l, uint32_t piece, uint32_t t) {
        lanePieces_[l] = piece;
        offsets_[l] = piece * kSlotBytes - t;
    }

    uint32_t Written(uint32_t l, uint32_t t) const { return offsets_[l] + t - lanePieces_[l] * kSlotBytes; }

    // Lane l takes the next start as its step t; its next step writes
    // behind the start's byte.
    void StartLane(uint32_t l, uint32_t t) {
        const uint32_t start = nextStart_++;
        OpenSlot(l, start, t);
        const uint32_t link = links_[startRows_[start]];
        staging_[start * kSlotBytes] = RowByte(link);
        rows_[l] = NextRow(link);
    }

    // Lane l has reached a marked row at its step t: its piece ends there.
    // It takes the next start, if one is left; false when none is.
    bool EndAtStart(uint32_t l, uint32_t t) {
        pieceLength_[lanePieces_[l]] = Written(l, t);
        nextPiece_[lanePieces_[l]] = PieceStartingAt(rows_[l]);
        if (nextStart_ == starts_) return false;
        StartLane(l, t);
        return true;
    }

    void MoveLane(uint32_t from, uint32_t to) {
        rows_[to] = rows_[from];
        offsets_[to] = offsets_[from];
        lanePieces_[to] = lanePieces_[from];
    }

    uint32_t* links_;
    const uint32_t length_;
    uint8_t* staging_;
    uint32_t startRows_[kMaxStarts + 1];
    uint32_t starts_ = 0;
    uint32_t nextStart_ = 0;
    uint32_t primaryPiece_ = 0;
    // Every piece but the last of each start's walk fills its slot.
    static constexpr uint32_t kMaxPieces = kMaxStarts + 1 + (1u << 20) / kSlotBytes;
    uint32_t pieceLength_[kMaxPieces];
    uint32_t nextPiece_[kMaxPieces];
    uint32_t pieces_ = 0;
    uint32_t rows_[kLanes];        // the row each lane is at
    uint32_t offsets_[kLanes];
    uint32_t lanePieces_[kLanes];  // the piece each lane writes
};

void WalkFrom(const uint32_t* links, uint32_t length, uint32_t row, uint8_t* output) {
    for (uint32_t i = 0; i < length; ++i) {
        const uint32_t link = links[row];
        output[i] = RowByte(link);
        row = NextRow(link);
    }
}

}  // namespace

void InverseTransform(const uint8_t* lastColumn, uint32_t length, uint32_t primaryIndex,
                      const InverseTransformTables& tables, uint8_t* output) {
    BuildLinks(lastColumn, length, tables.links);
    if (length < 16 * PieceWalk::kSlotBytes) {
        WalkFrom(tables.links, length, primaryIndex, output);
        return;
    }
    PieceWalk walk(tables.links, length, primaryIndex, reinterpret_cast<uint8_t*>(tables.staging));
    walk.Walk();
    walk.CopyOut(output);
}
