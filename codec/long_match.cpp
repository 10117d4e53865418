#include "codec/long_match.h"

#include <cstring>

#include "codec/match_length.h"
#include "codec/range_coder.h"
#include "platform/vml_exception.h"

namespace {

const unsigned kCountShift = 6;

struct SideModels {
    BitModel literalCounts[32];
    BitModel matchLengths[32];

    SideModels() {
        ResetBitModels(literalCounts, 32);
        ResetBitModels(matchLengths, 32);
    }
};

inline uint32_t NextContext(uint32_t context, uint32_t byte) { return ((context << 8) | byte) & 0xFFFFu; }

inline uint32_t LoadFourBytes(const uint8_t* p) {
    uint32_t value;
    std::memcpy(&value, p, 4);
    return value;
}

// Whether the bytes from here may repeat those from an earlier position for
// kMinimumLongMatch bytes: they must, in their first eight bytes and in
// their last one. Most predictions fail that test, without being measured;
// its three parts are taken together, since each alone often holds.
inline bool MayRepeatLong(const uint8_t* earlier, const uint8_t* here, uint32_t remaining) {
    const uint32_t last = kMinimumLongMatch - 1;
    if (remaining < kMinimumLongMatch) return false;
    const uint32_t differences = (uint32_t(earlier[last]) ^ here[last]) |
                                 (LoadFourBytes(earlier) ^ LoadFourBytes(here)) |
                                 (LoadFourBytes(earlier + 4) ^ LoadFourBytes(here + 4));
    return differences == 0;
}

[[noreturn]] void Corrupt() { throw VmlException(kVmlReadFailure); }

// Writes count bytes from source (the literals, or output itself behind k) to
// output from k on and records each position under its context. Each context
// is made of the two bytes before its position rather than from the context
// before it, so that no position waits for the one before.
void CopyRecording(const uint8_t* source, uint32_t count, uint8_t* output, int32_t* positions, uint32_t* k,
                   uint32_t* context) {
    uint32_t at = *k;
    uint32_t here = *context;
    uint32_t last = here & 0xFFu;
    for (uint32_t i = 0; i < count; ++i, ++at) {
        const uint32_t byte = source[i];
        output[at] = static_cast<uint8_t>(byte);
        positions[here] = static_cast<int32_t>(at);
        here = (last << 8) | byte;
        last = byte;
    }
    *k = at;
    *context = here;
}

}  // namespace

uint32_t LongMatchPrepass::Encode(const uint8_t* block, uint32_t length, uint8_t* literals,
                                  MemoryStream* side, bool* sideComplete) {
    std::memset(positions_, 0xFF, kPositionTableEntries * sizeof(int32_t));
    SideModels models;
    RangeCoder coder;
    coder.StartEncoding(side);
    uint32_t context = 0;
    uint32_t literalRun = 0;
    uint32_t literalCount = 0;
    uint32_t k = 0;
    while (k < length) {
        const int32_t predicted = positions_[context];
        uint32_t match = 0;
        if (predicted >= 0 && MayRepeatLong(block + predicted, block + k, length - k)) {
            match = MatchLength(block + predicted, block + k, length - k);
        }
        if (match >= kMinimumLongMatch) {
            coder.EncodeCount(models.literalCounts, literalRun, kCountShift);
            coder.EncodeCount(models.matchLengths, match - kMinimumLongMatch, kCountShift);
            literalRun = 0;
            for (const uint32_t end = k + match; k < end; ++k) {
                positions_[context] = static_cast<int32_t>(k);
                context = NextContext(context, block[k]);
            }
        } else {
            literals[literalCount++] = block[k];
            positions_[context] = static_cast<int32_t>(k);
            context = NextContext(context, block[k]);
            ++k;
            ++literalRun;
        }
    }
    coder.EncodeCount(models.literalCounts, literalRun, kCountShift);
    coder.FinishEncoding();
    *sideComplete = !coder.Failed();
    return literalCount;
}

void LongMatchPrepass::Decode(const uint8_t* literals, uint32_t literalCount, MemoryStream* side,
                              uint8_t* output, uint32_t length) {
    std::memset(positions_, 0xFF, kPositionTableEntries * sizeof(int32_t));
    SideModels models;
    RangeDecoder decoder;
    decoder.StartDecoding(side);
    uint32_t context = 0;
    uint32_t k = 0;
    uint32_t read = 0;
    while (k < length) {
        const uint32_t run = decoder.DecodeCount(models.literalCounts, kCountShift);
        if (run > length - k || run > literalCount - read) Corrupt();
        CopyRecording(literals + read, run, output, positions_, &k, &context);
        read += run;
        if (k >= length) break;
        const uint32_t extra = decoder.DecodeCount(models.matchLengths, kCountShift);
        if (extra > length - k || extra + kMinimumLongMatch > length - k) Corrupt();
        const uint32_t match = extra + kMinimumLongMatch;
        const int32_t predicted = positions_[context];
        if (predicted < 0 || static_cast<uint32_t>(predicted) >= k) Corrupt();
        CopyRecording(output + predicted, match, output, positions_, &k, &context);
    }
}
