// Model adaptation looked up instead of computed, for a coder that knows
// each bit in advance: for one shift, the table holds the adapted
// probability after a 0 at entry P and after a 1 at entry 4096 + P, so the
// update is table[P + (bit << 12)] with no branch on the bit.
#pragma once

#include <array>
#include <cstdint>

#include "codec/range_coder.h"

template <unsigned kShift>
struct AdaptedBitModels {
    static constexpr std::array<BitModel, 8192> Make() {
        std::array<BitModel, 8192> table = {};
        for (uint32_t p = 0; p < 4096; ++p) {
            table[p] = static_cast<BitModel>(TowardZero(p, kShift));
            table[4096 + p] = static_cast<BitModel>(TowardOne(p, kShift));
        }
        return table;
    }
    static constexpr std::array<BitModel, 8192> kTable = Make();
};

// The table of a shift, or none for shift 0 (a model set not in use).
template <unsigned kShift>
const BitModel* AdaptedBitModelTable() {
    if constexpr (kShift == 0) {
        return nullptr;
    } else {
        return AdaptedBitModels<kShift>::kTable.data();
    }
}
