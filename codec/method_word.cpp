/*
 * Unpacks and checks method words, and composes one for a block from two measures and its length.
 * The choice first sets weight and shifts from the measures, then drops them for the fixed word if
 * run lengths look worthwhile.
 */
#include "codec/method_word.h"

#include <cmath>

MethodFields MethodFields::FromWord(uint32_t word) {
    MethodFields f;
    f.moveToFront = (word >> 28) & 1u;
    f.runLengths = (word >> 24) & 1u;
    f.symbolWeight = (word >> 20) & 15u;
    f.runWeight = (word >> 16) & 15u;
    f.order0SymbolShift = (word >> 12) & 15u;
    f.order0RunShift = (word >> 8) & 15u;
    f.order1SymbolShift = (word >> 4) & 15u;
    f.order1RunShift = word & 15u;
    return f;
}

// A weight above 4 would make 4 - weight wrap in the mixing, and a shift of 0 would throw a model
// straight to 0 or 4096.
bool MethodFields::IsDecodable() const {
    if (symbolWeight > 4 || runWeight > 4) return false;
    if (order0SymbolShift == 0) return false;
    if (symbolWeight != 0 && order1SymbolShift == 0) return false;
    if (runLengths && order0RunShift == 0) return false;
    if (runLengths && runWeight != 0 && order1RunShift == 0) return false;
    return true;
}

// The comparisons are strict; every intermediate is rounded to double
// (volatile) so that extended-precision builds compare the same values.
uint32_t ChooseMethod(double histogramDeviation, double runFraction, uint32_t length) {
    const double d = histogramDeviation;
    const double r = runFraction;
    uint32_t symbolWeight = 2;
    uint32_t order0Shift = 2;
    uint32_t order1Shift = 4;
    if (r < 0.2) {
        order0Shift = 3;
        order1Shift = 5;
    }
    if (r > 0.7) {
        order0Shift = 1;
        order1Shift = 3;
        if (d > 7.0) symbolWeight = 3;
    }
    // Size-adjusted run fraction: equal to R at 128 KiB, 0.1 lower for each
    // doubling of N.
    volatile double logLength = std::log2(static_cast<double>(length));
    volatile double excess = logLength - 17.0;
    volatile double correction = 0.1 * excess;
    // For N = 524288 the logarithm is 19, so r = 0.75 becomes 0.75 - 0.2 = 0.55 and misses the 0.6
    // limit below.
    volatile double adjusted = r - correction;
    bool runLengthForm;
    // The two rules meet at d = 4, where both ask for an adjusted fraction above 0.6; beyond that
    // the limit rises by 0.1 per unit of d.
    if (d < 4.0) {
        runLengthForm = adjusted > 0.6;
    } else {
        volatile double margin = adjusted - 0.2;
        volatile double scaled = 10.0 * margin;
        runLengthForm = scaled > d;
    }
    if (runLengthForm) return kFixedMethodWord;
    return (symbolWeight << 20) | (order0Shift << 12) | (order1Shift << 4);
}
