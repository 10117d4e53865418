// MT19937 with the 1998 reference seeding. Outputs are produced in batches of
// 624 (Refill), tempered in the same pass; a vector refill is chosen at
// construction when the processor and the system support one, with
// bit-identical results.
#pragma once

#include <cstdint>

class Mt19937 {
public:
    Mt19937();
    virtual ~Mt19937() {}

    // The linear-congruential fill of the 1998 reference (not the 2002
    // routine), then Refill: the outputs are the reference sequence for seed.
    void Seed(uint32_t seed);
    // state[i] = words[i mod count] for i = 0..623, then Refill. No words at
    // all give an all-zero state.
    void SeedArray(const uint32_t* words, uint32_t count);
    // The next 624 state words, each stored tempered in the outputs; index 0.
    void Refill();
    uint32_t Next() {
        if (index_ >= 624) Refill();
        return outputs_[index_++];
    }
    // The next eight outputs, the same as eight calls of Next: a pointer into
    // the outputs when they hold eight more, otherwise filled into spare.
    const uint32_t* NextEight(uint32_t* spare8) {
        if (index_ <= 624 - 8) {
            const uint32_t* run = outputs_ + index_;
            index_ += 8;
            return run;
        }
        for (int i = 0; i < 8; ++i) spare8[i] = Next();
        return spare8;
    }
    // The words Seed(seed) writes into the state before its refill.
    static void SeedWords(uint32_t seed, uint32_t* words624);

    // Test hooks: force the plain or the vector refill. Turning the vector
    // refill on has no effect where the processor or system lacks it.
    bool HasVectorRefill() const { return vectorRefill_; }
    void UseVectorRefill(bool on);

private:
    void RefillPlain();
    void RefillVector();

    alignas(16) uint32_t state_[624];
    alignas(16) uint32_t outputs_[624];
    uint32_t index_ = 624;
    bool vectorRefill_ = false;
};
