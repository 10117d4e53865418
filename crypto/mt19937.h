// MT19937 with the 1998 reference seeding. Outputs are produced in batches of
// 624 (Refill), tempered in the same pass; a two-lane vector refill is chosen
// at construction when the processor has one, with bit-identical results.
#pragma once

#include <cstdint>

class Mt19937 {
public:
    Mt19937();
    virtual ~Mt19937() {}

    void Seed(uint32_t seed);
    void SeedArray(const uint32_t* words, uint32_t count);
    void Refill();
    uint32_t Next() {
        if (index_ >= 624) Refill();
        return outputs_[index_++];
    }
    // The words Seed(seed) writes into the state before its refill.
    static void SeedWords(uint32_t seed, uint32_t* words624);

    // Test hooks: force the plain or the vector refill.
    bool HasVectorRefill() const { return vectorRefill_; }
    void UseVectorRefill(bool on);

private:
    uint32_t state_[624];
    uint32_t outputs_[624];
    uint32_t index_ = 624;
    bool vectorRefill_ = false;
};
