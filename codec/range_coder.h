// Binary range coder of every coded stream of the block codec.
//
// All modelling works on single bits: a decision is coded with an adaptive
// BitModel (probability of a 0 in units of 1/4096) or as a raw bit at one
// half. The encoder keeps a 31-bit low register whose bit 31 is a pending
// carry; a carry is settled by holding back 0xFF bytes until it is known
// whether they turn into 0x00, so no written byte is ever revisited.
//
// Every stream starts with the byte 0 (the first held-back byte, which no
// carry can reach) and ends with four 0xFF bytes for the decoder's
// read-ahead. The decoder reads 0 past the end of its input, so any byte
// string decodes to some values without reading outside it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/memory_stream.h"

// The symbol and count coders are inlined into the coding loops, where the
// shifts and weights of the chosen method words are constants.
#if defined(__GNUC__)
#define ZRK_CODER_INLINE inline __attribute__((always_inline))
#else
#define ZRK_CODER_INLINE inline
#endif

#if defined(__GNUC__)
#define ZRK_LIKELY(condition) __builtin_expect(!!(condition), 1)
#define ZRK_UNLIKELY(condition) __builtin_expect(!!(condition), 0)
#else
#define ZRK_LIKELY(condition) (condition)
#define ZRK_UNLIKELY(condition) (condition)
#endif

// Hides how pointer was formed from the optimiser, so that a loop indexes
// it as one base register instead of re-adding its parts at every step.
template <typename T>
ZRK_CODER_INLINE void KeepAsOnePointer(T*& pointer) {
#if defined(__GNUC__)
    asm("" : "+r"(pointer));
#else
    (void)pointer;
#endif
}

// Probability that the next bit is 0, out of 4096. With an adaptation shift
// of 1 or more it stays within 1..4095.
typedef uint16_t BitModel;

const BitModel kBitModelStart = 2048;
const uint32_t kRangeTop = 0x80000000u;
const uint32_t kRangeBottom = 0x00800000u;

// The model after coding a 0, and after a 1. After a 0 the model moves up
// by (4096 - p) >> shift; written as p - ((p - t) >> shift) with
// t = 4097 - 2^shift and an arithmetic shift it takes one instruction less
// (the bracket is never above 0 when p < 4096, and floors to minus the
// same step).
constexpr uint32_t TowardZero(uint32_t p, unsigned shift) {
    const int32_t below = static_cast<int32_t>(p - (4097u - (1u << shift)));
    return p - static_cast<uint32_t>(below >> shift);
}
constexpr uint32_t TowardOne(uint32_t p, unsigned shift) { return p - (p >> shift); }

// Without branches: coded bits are hard to predict, so both updates are
// computed and one is selected.
inline BitModel AdaptedBitModel(uint32_t p, unsigned shift, unsigned bit) {
    const uint32_t towardZero = TowardZero(p, shift);
    const uint32_t towardOne = TowardOne(p, shift);
    return static_cast<BitModel>(bit ? towardOne : towardZero);
}

inline void AdaptBitModel(BitModel& model, unsigned shift, unsigned bit) {
    model = AdaptedBitModel(model, shift, bit);
}

// Probability of a decision that mixes two models with weight 0..4 on the
// second one.
inline uint32_t MixedProbability(BitModel first, BitModel second, unsigned weight) {
    return (weight * second + (4u - weight) * first) >> 2;
}

inline void ResetBitModels(BitModel* models, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) models[i] = kBitModelStart;
}

// The coder's low end and width.
struct CoderInterval {
    uint32_t low;
    uint32_t range;
};

// The interval registers of the encoder and the decoder. The hot loops copy
// them into a local (Load), which stays in registers, and back (Store); only
// the rare widening goes through the member: Owner::Widen shifts bytes out
// (encoder) or in (decoder) until the range is above kRangeBottom again.
template <typename Owner>
class IntervalRegisters {
protected:
    CoderInterval Load() const { return interval_; }
    void Store(const CoderInterval& r) { interval_ = r; }
    // Before every decision.
    void Normalize(CoderInterval& r) {
        if (r.range <= kRangeBottom) {
            Store(r);
            static_cast<Owner*>(this)->Widen();
            r = Load();
        }
    }

    CoderInterval interval_ = {0, kRangeTop};
};

// The encoder. It appends to an owned MemoryStream through its raw members;
// when the stream cannot grow, the rest of the output is dropped and
// Failed() tells the caller that the stream is incomplete.
class RangeCoder : private IntervalRegisters<RangeCoder> {
public:
    void StartEncoding(MemoryStream* output);
    void FinishEncoding();
    bool Failed() const { return failed_; }

    void EncodeBit(BitModel& model, unsigned shift, unsigned bit) {
        CoderInterval r = Load();
        Bit(r, model, shift, bit);
        Store(r);
    }

    void EncodeBitMixed(BitModel& first, BitModel& second, unsigned shift0, unsigned shift1,
                        unsigned weight, unsigned bit) {
        CoderInterval r = Load();
        MixedBit(r, first, second, shift0, shift1, weight, bit);
        Store(r);
    }

    // The low n bits of value, most significant first, each at one half.
    void EncodeDirectBits(uint32_t value, unsigned n) {
        CoderInterval r = Load();
        while (n > 0) {
            --n;
            Normalize(r);
            const uint32_t half = r.range >> 1;
            Decide(r, half, (value >> n) & 1u);
        }
        Store(r);
    }

    // An 8-bit symbol through a tree of 256 models (entry 0 unused), the
    // most significant bit first.
    ZRK_CODER_INLINE void EncodeSymbol(BitModel* tree, uint32_t value, unsigned shift) {
        CoderInterval r = Load();
        uint32_t node = 1;
        for (int i = 7; i >= 0; --i) {
            const unsigned bit = (value >> i) & 1u;
            Bit(r, tree[node], shift, bit);
            node = 2 * node + bit;
        }
        Store(r);
    }

    // The eight steps are unrolled, so that each takes its bit and its node
    // (the bits above it under a marker bit) with one constant shift.
    ZRK_CODER_INLINE void EncodeSymbolMixed(BitModel* tree0, BitModel* tree1, uint32_t value, unsigned shift0,
                           unsigned shift1, unsigned weight) {
        CoderInterval r = Load();
        const uint32_t path = value | 0x100u;
        KeepAsOnePointer(tree1);
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC unroll 8
#endif
        for (int i = 7; i >= 0; --i) {
            const size_t node = path >> (i + 1);
            MixedBit(r, tree0[node], tree1[node], shift0, shift1, weight, (value >> i) & 1u);
        }
        Store(r);
    }

    // The same with both model sets adapted by lookup (adapt0 and adapt1:
    // the tables of shift0 and shift1, codec/adapted_bit_models.h). The
    // top bit mostly follows the data's runs, so its decision branches and
    // is predicted; a wrong guess on the seven bits below costs more than
    // coding them without a branch: both sides of the interval are formed
    // and one kept by a conditional move.
    ZRK_CODER_INLINE void EncodeSymbolMixed(BitModel* tree0, BitModel* tree1, uint32_t value, unsigned shift0,
                                            unsigned shift1, unsigned weight, const BitModel* adapt0,
                                            const BitModel* adapt1) {
        CoderInterval r = Load();
        KeepAsOnePointer(tree1);
        const unsigned top = value >> 7;
        MixedBit(r, tree0[1], tree1[1], shift0, shift1, weight, top);
        const uint32_t path = value | 0x100u;
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC unroll 7
#endif
        for (int i = 6; i >= 0; --i) {
            // The node above the bit, and the bit as the offset of the
            // adaptation after a 1.
            const size_t node = path >> (i + 1);
            const uint32_t bitOffset = (path << (12 - i)) & 4096u;
            UnbranchedMixedBit(r, tree0, tree1, node, adapt0, adapt1, weight, bitOffset);
        }
        Store(r);
    }

    // Adaptive Elias-gamma code of a 32-bit count through a row of 32 models:
    // the bit length as a unary code, then the bits below the leading one.
    ZRK_CODER_INLINE void EncodeCount(BitModel* row, uint32_t value, unsigned shift) {
        CoderInterval r = Load();
        unsigned length = 32;
        for (unsigned i = 0; i < 32; ++i) {
            if ((value >> i) == 0) {
                Bit(r, row[i], shift, 1);
                length = i;
                break;
            }
            Bit(r, row[i], shift, 0);
        }
        Store(r);
        if (length > 1) EncodeDirectBits(value, length - 1);
    }

    ZRK_CODER_INLINE void EncodeCountMixed(BitModel* row0, BitModel* row1, uint32_t value, unsigned shift0,
                          unsigned shift1, unsigned weight) {
        CoderInterval r = Load();
        unsigned length = 32;
        for (unsigned i = 0; i < 32; ++i) {
            if ((value >> i) == 0) {
                MixedBit(r, row0[i], row1[i], shift0, shift1, weight, 1);
                length = i;
                break;
            }
            MixedBit(r, row0[i], row1[i], shift0, shift1, weight, 0);
        }
        Store(r);
        if (length > 1) EncodeDirectBits(value, length - 1);
    }

private:
    friend class IntervalRegisters<RangeCoder>;
    // A 0 keeps the lower part [low, low + bound), a 1 the rest.
    static void Decide(CoderInterval& r, uint32_t bound, unsigned bit) {
        const uint32_t rest = r.range - bound;
        r.low += bit ? bound : 0u;
        r.range = bit ? rest : bound;
    }
    void Bit(CoderInterval& r, BitModel& model, unsigned shift, unsigned bit) {
        Normalize(r);
        Decide(r, model * (r.range >> 12), bit);
        AdaptBitModel(model, shift, bit);
    }
    void MixedBit(CoderInterval& r, BitModel& first, BitModel& second, unsigned shift0,
                  unsigned shift1, unsigned weight, unsigned bit) {
        Normalize(r);
        const BitModel p0 = first;
        const BitModel p1 = second;
        Decide(r, MixedProbability(p0, p1, weight) * (r.range >> 12), bit);
        first = AdaptedBitModel(p0, shift0, bit);
        second = AdaptedBitModel(p1, shift1, bit);
    }
    // The same without a branch: conditional moves keep the side, where the
    // compiler would branch on bit.
    static void DecideUnbranched(CoderInterval& r, uint32_t bound, uint32_t bit) {
        uint32_t low = r.low;
        uint32_t range = bound;
        const uint32_t raised = r.low + bound;
        const uint32_t rest = r.range - bound;
#if defined(__GNUC__)
        asm("test %[bit], %[bit]\n\tcmovnz %[raised], %[low]\n\tcmovnz %[rest], %[range]"
            : [low] "+r"(low), [range] "+r"(range)
            : [raised] "rm"(raised), [rest] "rm"(rest), [bit] "r"(bit)
            : "cc");
#else
        if (bit) {
            low = raised;
            range = rest;
        }
#endif
        r.low = low;
        r.range = range;
    }
    // bitOffset: 0 for a 0, 4096 for a 1.
    ZRK_CODER_INLINE void UnbranchedMixedBit(CoderInterval& r, BitModel* tree0, BitModel* tree1, size_t node,
                                             const BitModel* adapt0, const BitModel* adapt1, unsigned weight,
                                             uint32_t bitOffset) {
        Normalize(r);
        const uint32_t p0 = tree0[node];
        const uint32_t p1 = tree1[node];
        DecideUnbranched(r, MixedProbability(p0, p1, weight) * (r.range >> 12), bitOffset);
        tree0[node] = adapt0[p0 + bitOffset];
        tree1[node] = adapt1[p1 + bitOffset];
    }
    void Widen();
    void ShiftLow();
    void PutByte(uint32_t byte);

    uint32_t buffer_ = 0;
    uint32_t pending_ = 0;
    MemoryStream* output_ = nullptr;
    bool failed_ = false;
};

// The decoder. It reads an attached MemoryStream through its raw members;
// every byte past the end reads as 0 and sets the stream's end flag.
// Everything it calls out of line gets the stream, never the decoder: a
// decoder local to a loop then keeps its registers in the processor's.
class RangeDecoder : private IntervalRegisters<RangeDecoder> {
public:
    void StartDecoding(MemoryStream* input) {
        input_ = input;
        end_ = input->start + input->capacity;
        NextByte();
        buffer_ = NextByte();
        interval_ = CoderInterval{buffer_ >> 1, 128};
    }

    unsigned DecodeBit(BitModel& model, unsigned shift) {
        CoderInterval r = Load();
        const unsigned bit = Bit(r, model, shift);
        Store(r);
        return bit;
    }

    uint32_t DecodeDirectBits(unsigned n) {
        CoderInterval r = Load();
        uint32_t value = 0;
        while (n > 0) {
            --n;
            Normalize(r);
            value = (value << 1) | Decide(r, r.range >> 1);
        }
        Store(r);
        return value;
    }

    // The symbol decoders read both children's probabilities while the
    // current bit is still being decided, so that the next decision does not
    // wait for its model loads. The children are other models than the one
    // being adapted, so the values are the same as read one after the other.
    // The seven steps are unrolled: GCC otherwise keeps the step counter and
    // the loaded children on the stack.
    ZRK_CODER_INLINE uint32_t DecodeSymbol(BitModel* tree, unsigned shift) {
        CoderInterval r = Load();
        uint32_t node = 1;
        uint32_t p = tree[1];
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC unroll 7
#endif
        for (int i = 0; i < 7; ++i) {
            const uint32_t child = 2 * node;
            const uint32_t ifZero = tree[child];
            const uint32_t ifOne = tree[child + 1];
            Normalize(r);
            const unsigned bit = Decide(r, p * (r.range >> 12));
            AdaptBitModel(tree[node], shift, bit);
            node = child + bit;
            p = bit ? ifOne : ifZero;
        }
        node = 2 * node + Bit(r, tree[node], shift);
        Store(r);
        return node - 256;
    }

    // Each decision branches on its bit, so that both models take their one
    // update and the next node is known at once; the few live values then
    // stay in registers in the 32-bit build as well. The eight steps are
    // unrolled: no step counter, no test of the node.
    ZRK_CODER_INLINE uint32_t DecodeSymbolMixed(BitModel* tree0, BitModel* tree1, unsigned shift0, unsigned shift1,
                               unsigned weight) {
        CoderInterval r = Load();
        KeepAsOnePointer(tree1);
        size_t node = 1;
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC unroll 8
#endif
        for (int i = 0; i < 8; ++i) {
            const uint32_t p0 = tree0[node];
            const uint32_t p1 = tree1[node];
            Normalize(r);
            const uint32_t bound = MixedProbability(p0, p1, weight) * (r.range >> 12);
            if (r.low >= bound) {
                r.low -= bound;
                r.range -= bound;
                tree0[node] = static_cast<BitModel>(TowardOne(p0, shift0));
                tree1[node] = static_cast<BitModel>(TowardOne(p1, shift1));
                node = 2 * node + 1;
            } else {
                r.range = bound;
                tree0[node] = static_cast<BitModel>(TowardZero(p0, shift0));
                tree1[node] = static_cast<BitModel>(TowardZero(p1, shift1));
                node = 2 * node;
            }
        }
        Store(r);
        return static_cast<uint32_t>(node - 256);
    }

    ZRK_CODER_INLINE uint32_t DecodeCount(BitModel* row, unsigned shift) {
        CoderInterval r = Load();
        unsigned length = 0;
        while (length < 32 && Bit(r, row[length], shift) == 0) ++length;
        Store(r);
        return CountFromLength(length);
    }

    ZRK_CODER_INLINE uint32_t DecodeCountMixed(BitModel* row0, BitModel* row1, unsigned shift0, unsigned shift1,
                              unsigned weight) {
        CoderInterval r = Load();
        unsigned length = 0;
        while (length < 32 && MixedBit(r, row0[length], row1[length], shift0, shift1, weight) == 0) {
            ++length;
        }
        Store(r);
        return CountFromLength(length);
    }

private:
    // Below bound is a 0; at or above it a 1.
    static unsigned Decide(CoderInterval& r, uint32_t bound) {
        const unsigned bit = r.low >= bound;
        const uint32_t rest = r.range - bound;
        r.low -= bit ? bound : 0u;
        r.range = bit ? rest : bound;
        return bit;
    }
    unsigned Bit(CoderInterval& r, BitModel& model, unsigned shift) {
        Normalize(r);
        const unsigned bit = Decide(r, model * (r.range >> 12));
        AdaptBitModel(model, shift, bit);
        return bit;
    }
    unsigned MixedBit(CoderInterval& r, BitModel& first, BitModel& second, unsigned shift0,
                      unsigned shift1, unsigned weight) {
        Normalize(r);
        const unsigned bit = Decide(r, MixedProbability(first, second, weight) * (r.range >> 12));
        AdaptBitModel(first, shift0, bit);
        AdaptBitModel(second, shift1, bit);
        return bit;
    }
    uint32_t CountFromLength(unsigned length) {
        if (length < 2) return length;
        return (1u << (length - 1)) + DecodeDirectBits(length - 1);
    }
    // Before every decision: shifts bytes in until the range is above
    // kRangeBottom again (at most three); rarely needed.
    void Normalize(CoderInterval& r) {
        if (ZRK_UNLIKELY(r.range <= kRangeBottom)) {
            do {
                const uint32_t next = NextByte();
                r.low = (r.low << 8) | ((buffer_ & 1u) << 7) | (next >> 1);
                buffer_ = next;
                r.range <<= 8;
            } while (r.range <= kRangeBottom);
        }
    }
    uint32_t NextByte() {
        if (ZRK_LIKELY(input_->current < end_)) return *input_->current++;
        return ReadPastEnd(input_);
    }
    static uint32_t ReadPastEnd(MemoryStream* input);

    uint32_t buffer_ = 0;
    MemoryStream* input_ = nullptr;
    const uint8_t* end_ = nullptr;
};
