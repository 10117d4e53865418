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

#include <cstdint>

#include "platform/memory_stream.h"

// Probability that the next bit is 0, out of 4096. With an adaptation shift
// of 1 or more it stays within 1..4095.
typedef uint16_t BitModel;

const BitModel kBitModelStart = 2048;
const uint32_t kRangeTop = 0x80000000u;
const uint32_t kRangeBottom = 0x00800000u;

inline void AdaptBitModel(BitModel& model, unsigned shift, unsigned bit) {
    if (bit == 0) {
        model = static_cast<BitModel>(model + ((4096u - model) >> shift));
    } else {
        model = static_cast<BitModel>(model - (model >> shift));
    }
}

// Probability of a decision that mixes two models with weight 0..4 on the
// second one.
inline uint32_t MixedProbability(BitModel first, BitModel second, unsigned weight) {
    return (weight * second + (4u - weight) * first) >> 2;
}

inline void ResetBitModels(BitModel* models, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) models[i] = kBitModelStart;
}

// The encoder. It appends to an owned MemoryStream through its raw members;
// when the stream cannot grow, the rest of the output is dropped and
// Failed() tells the caller that the stream is incomplete.
class RangeCoder {
public:
    void StartEncoding(MemoryStream* output);
    void FinishEncoding();
    bool Failed() const { return failed_; }

    void EncodeBit(BitModel& model, unsigned shift, unsigned bit) {
        Normalize();
        uint32_t bound = model * (range_ >> 12);
        if (bit == 0) {
            range_ = bound;
        } else {
            low_ += bound;
            range_ -= bound;
        }
        AdaptBitModel(model, shift, bit);
    }

    void EncodeBitMixed(BitModel& first, BitModel& second, unsigned shift0, unsigned shift1,
                        unsigned weight, unsigned bit) {
        Normalize();
        uint32_t bound = MixedProbability(first, second, weight) * (range_ >> 12);
        if (bit == 0) {
            range_ = bound;
        } else {
            low_ += bound;
            range_ -= bound;
        }
        AdaptBitModel(first, shift0, bit);
        AdaptBitModel(second, shift1, bit);
    }

    // The low n bits of value, most significant first, each at one half.
    void EncodeDirectBits(uint32_t value, unsigned n) {
        while (n > 0) {
            --n;
            Normalize();
            uint32_t half = range_ >> 1;
            if ((value >> n) & 1u) {
                low_ += half;
                range_ -= half;
            } else {
                range_ = half;
            }
        }
    }

    // An 8-bit symbol through a tree of 256 models (entry 0 unused).
    void EncodeSymbol(BitModel* tree, uint32_t value, unsigned shift) {
        uint32_t node = 1;
        for (int i = 7; i >= 0; --i) {
            unsigned bit = (value >> i) & 1u;
            EncodeBit(tree[node], shift, bit);
            node = 2 * node + bit;
        }
    }

    void EncodeSymbolMixed(BitModel* tree0, BitModel* tree1, uint32_t value, unsigned shift0,
                           unsigned shift1, unsigned weight) {
        uint32_t node = 1;
        for (int i = 7; i >= 0; --i) {
            unsigned bit = (value >> i) & 1u;
            EncodeBitMixed(tree0[node], tree1[node], shift0, shift1, weight, bit);
            node = 2 * node + bit;
        }
    }

    // Adaptive Elias-gamma code of a 32-bit count through a row of 32 models:
    // the bit length as a unary code, then the bits below the leading one.
    void EncodeCount(BitModel* row, uint32_t value, unsigned shift) {
        unsigned length = 32;
        for (unsigned i = 0; i < 32; ++i) {
            if ((value >> i) == 0) {
                EncodeBit(row[i], shift, 1);
                length = i;
                break;
            }
            EncodeBit(row[i], shift, 0);
        }
        if (length > 1) EncodeDirectBits(value, length - 1);
    }

    void EncodeCountMixed(BitModel* row0, BitModel* row1, uint32_t value, unsigned shift0,
                          unsigned shift1, unsigned weight) {
        unsigned length = 32;
        for (unsigned i = 0; i < 32; ++i) {
            if ((value >> i) == 0) {
                EncodeBitMixed(row0[i], row1[i], shift0, shift1, weight, 1);
                length = i;
                break;
            }
            EncodeBitMixed(row0[i], row1[i], shift0, shift1, weight, 0);
        }
        if (length > 1) EncodeDirectBits(value, length - 1);
    }

private:
    void Normalize() {
        while (range_ <= kRangeBottom) ShiftLow();
    }
    void ShiftLow();
    void PutByte(uint32_t byte);

    uint32_t low_ = 0;
    uint32_t range_ = kRangeTop;
    uint32_t buffer_ = 0;
    uint32_t pending_ = 0;
    MemoryStream* output_ = nullptr;
    bool failed_ = false;
};

// The decoder. It reads an attached MemoryStream through its raw members;
// every byte past the end reads as 0 and sets the stream's end flag.
class RangeDecoder {
public:
    void StartDecoding(MemoryStream* input);

    unsigned DecodeBit(BitModel& model, unsigned shift) {
        Normalize();
        uint32_t bound = model * (range_ >> 12);
        unsigned bit;
        if (low_ < bound) {
            range_ = bound;
            bit = 0;
        } else {
            low_ -= bound;
            range_ -= bound;
            bit = 1;
        }
        AdaptBitModel(model, shift, bit);
        return bit;
    }

    unsigned DecodeBitMixed(BitModel& first, BitModel& second, unsigned shift0, unsigned shift1,
                            unsigned weight) {
        Normalize();
        uint32_t bound = MixedProbability(first, second, weight) * (range_ >> 12);
        unsigned bit;
        if (low_ < bound) {
            range_ = bound;
            bit = 0;
        } else {
            low_ -= bound;
            range_ -= bound;
            bit = 1;
        }
        AdaptBitModel(first, shift0, bit);
        AdaptBitModel(second, shift1, bit);
        return bit;
    }

    uint32_t DecodeDirectBits(unsigned n) {
        uint32_t value = 0;
        while (n > 0) {
            --n;
            Normalize();
            uint32_t half = range_ >> 1;
            if (low_ < half) {
                range_ = half;
                value <<= 1;
            } else {
                low_ -= half;
                range_ -= half;
                value = (value << 1) | 1u;
            }
        }
        return value;
    }

    uint32_t DecodeSymbol(BitModel* tree, unsigned shift) {
        uint32_t node = 1;
        for (int i = 0; i < 8; ++i) node = 2 * node + DecodeBit(tree[node], shift);
        return node - 256;
    }

    uint32_t DecodeSymbolMixed(BitModel* tree0, BitModel* tree1, unsigned shift0, unsigned shift1,
                               unsigned weight) {
        uint32_t node = 1;
        for (int i = 0; i < 8; ++i) {
            node = 2 * node + DecodeBitMixed(tree0[node], tree1[node], shift0, shift1, weight);
        }
        return node - 256;
    }

    uint32_t DecodeCount(BitModel* row, unsigned shift) {
        unsigned length = 0;
        while (length < 32 && DecodeBit(row[length], shift) == 0) ++length;
        return CountFromLength(length);
    }

    uint32_t DecodeCountMixed(BitModel* row0, BitModel* row1, unsigned shift0, unsigned shift1,
                              unsigned weight) {
        unsigned length = 0;
        while (length < 32 && DecodeBitMixed(row0[length], row1[length], shift0, shift1, weight) == 0) {
            ++length;
        }
        return CountFromLength(length);
    }

private:
    uint32_t CountFromLength(unsigned length) {
        if (length < 2) return length;
        return (1u << (length - 1)) + DecodeDirectBits(length - 1);
    }

    void Normalize() {
        while (range_ <= kRangeBottom) {
            uint32_t next = NextByte();
            low_ = (low_ << 8) | ((buffer_ & 1u) << 7) | (next >> 1);
            buffer_ = next;
            range_ <<= 8;
        }
    }

    uint32_t NextByte() {
        if (input_->current < end_) return *input_->current++;
        return ReadPastEnd();
    }
    uint32_t ReadPastEnd();

    uint32_t low_ = 0;
    uint32_t range_ = kRangeTop;
    uint32_t buffer_ = 0;
    MemoryStream* input_ = nullptr;
    const uint8_t* end_ = nullptr;
};
