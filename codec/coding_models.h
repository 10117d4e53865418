// The coded forms of the transform output T: optional move-to-front, optional
// run lengths (a maximal run of one byte is one symbol plus its repeat
// count), and adaptive bit models of the symbols and counts, either order 0
// alone or mixed with an order-1 set selected by the previous byte. The
// method word picks the stages, shifts and weights.
#pragma once

#include <cstdint>

#include "codec/block_progress.h"
#include "codec/range_coder.h"
#include "platform/memory_stream.h"

// Model tables of the coded forms, owned by the codec; every block resets
// what it uses.
struct CodingModelTables {
    BitModel order0Symbols[256];
    BitModel order0Runs[32];
    BitModel order1Symbols[256 * 256];
    BitModel order1Runs[256 * 32];
};

// Writes the coded form of T[0..N) (N >= 1) under word to main, a fresh owned
// stream, and finishes the range coder. Returns false when the stream could
// not grow.
bool EncodeTransformOutput(const uint8_t* lastColumn, uint32_t length, uint32_t word,
                           CodingModelTables* models, MemoryStream* main,
                           BlockProgressCounter* progress);

// Decodes exactly N bytes from main into output. A word a decoder cannot use,
// or a run longer than the bytes still missing, raises VmlException code 5.
void DecodeTransformOutput(MemoryStream* main, uint32_t length, uint32_t word,
                           CodingModelTables* models, uint8_t* output, BlockProgressCounter* progress);
