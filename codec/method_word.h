// The parameter word of a coded block: which stages run and how fast each
// model set adapts.
//
//   bit 31      noise flag (the literal stream was perturbed before sorting)
//   bit 28      move-to-front
//   bit 24      run-length coding
//   bits 20-23  symbol mixing weight 0..4 (0: order-0 models only)
//   bits 16-19  run-length mixing weight 0..4
//   bits 12-15  adaptation shift of the order-0 symbol models
//   bits  8-11  adaptation shift of the order-0 run-length models
//   bits  4-7   adaptation shift of the order-1 symbol models
//   bits  0-3   adaptation shift of the order-1 run-length models
#pragma once

#include <cstdint>

const uint32_t kNoiseFlag = 0x80000000u;
// The word of every "ZRB1" block (move-to-front and run lengths on order-0
// models, symbol shift 5, run-length shift 6); it is not stored.
const uint32_t kFixedMethodWord = 0x11005600u;

struct MethodFields {
    bool moveToFront;
    bool runLengths;
    unsigned symbolWeight;
    unsigned runWeight;
    unsigned order0SymbolShift;
    unsigned order0RunShift;
    unsigned order1SymbolShift;
    unsigned order1RunShift;

    static MethodFields FromWord(uint32_t word);
    // True when a decoder can use the word: weights up to 4 and a shift of
    // at least 1 for every model set the word puts to use.
    bool IsDecodable() const;
    bool UsesOrder1() const { return symbolWeight != 0 || runWeight != 0; }
};

// Picks the word of a block from its histogram deviation D, run fraction R
// and transform length N (noise flag not included).
uint32_t ChooseMethod(double histogramDeviation, double runFraction, uint32_t length);
