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

    void Walk() {
        for (uint32_t l = 0; l < kLanes && nextStart_ < starts_; ++l) StartLane(&lanes_[active_++], nextStart_++);
        while (active_ > 0) {
            for (uint32_t l = 0; l < active_;) {
                Lane& lane = lanes_[l];
                const uint32_t link = links_[lane.row];
                if ((link & kStartMark) != 0 || lane.at == lane.end) {
                    if (!GoOn(&lane, link)) {
                        lane = lanes_[--active_];
                        continue;
                    }
                } else {
                    *lane.at++ = RowByte(link);
                    lane.row = NextRow(link);
                }
                ++l;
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
    struct Lane {
        uint32_t row;
        uint32_t piece;
        uint8_t* at;
        uint8_t* end;
    };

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

    void OpenSlot(Lane* lane, uint32_t piece) {
        lane->piece = piece;
        lane->at = staging_ + size_t(piece) * kSlotBytes;
        lane->end = lane->at + kSlotBytes;
    }

    void StartLane(Lane* lane, uint32_t start) {
        OpenSlot(lane, start);
        const uint32_t link = links_[startRows_[start]];
        *lane->at++ = RowByte(link);
        lane->row = NextRow(link);
    }

    // At a marked row or a full slot: ends the lane's piece. At a full slot
    // the walk goes on in a new piece; at a marked row the lane takes the
    // next start, if one is left. False when the lane has nothing to walk.
    bool GoOn(Lane* lane, uint32_t link) {
        pieceLength_[lane->piece] = uint32_t(lane->at - (staging_ + size_t(lane->piece) * kSlotBytes));
        if ((link & kStartMark) == 0) {
            nextPiece_[lane->piece] = pieces_;
            OpenSlot(lane, pieces_++);
            return true;
        }
        nextPiece_[lane->piece] = PieceStartingAt(lane->row);
        if (nextStart_ == starts_) return false;
        StartLane(lane, nextStart_++);
        return true;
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
    Lane lanes_[kLanes];
    uint32_t active_ = 0;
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
