#include "crypto/mt19937.h"

#include <cstring>

#include "crypto/mt19937_step.h"
#include "crypto/vector_support.h"

namespace {

// The default seed of the 1998 reference, used until the owner seeds.
const uint32_t kReferenceDefaultSeed = 4357u;
const uint32_t kSeedMultiplier = 69069u;

}  // namespace

Mt19937::Mt19937() : vectorRefill_(VectorRefillAvailable()) {
    Seed(kReferenceDefaultSeed);
}

void Mt19937::SeedWords(uint32_t seed, uint32_t* words624) {
    words624[0] = seed;
    for (int i = 1; i < kMtWords; ++i) words624[i] = kSeedMultiplier * words624[i - 1];
}

void Mt19937::Seed(uint32_t seed) {
    SeedWords(seed, state_);
    Refill();
}

void Mt19937::SeedArray(const uint32_t* words, uint32_t count) {
    if (count == 0) {
        std::memset(state_, 0, sizeof(state_));
    } else {
        for (uint32_t i = 0; i < static_cast<uint32_t>(kMtWords); ++i) state_[i] = words[i % count];
    }
    Refill();
}

void Mt19937::UseVectorRefill(bool on) {
    vectorRefill_ = on && VectorRefillAvailable();
}

void Mt19937::Refill() {
    if (vectorRefill_)
        RefillVector();
    else
        RefillPlain();
    index_ = 0;
}

void Mt19937::RefillPlain() {
    uint32_t* s = state_;
    int i = 0;
    for (; i < kMtWords - kMtShift; ++i) {
        s[i] = MtTwist(s[i], s[i + 1], s[i + kMtShift]);
        outputs_[i] = MtTemper(s[i]);
    }
    for (; i < kMtWords - 1; ++i) {
        s[i] = MtTwist(s[i], s[i + 1], s[i + kMtShift - kMtWords]);
        outputs_[i] = MtTemper(s[i]);
    }
    s[i] = MtTwist(s[i], s[0], s[kMtShift - 1]);
    outputs_[i] = MtTemper(s[i]);
}

// The same recurrence with four words per step: 224 of the first 227 words
// and the 396 words after them go through the vector run; the three words
// left over in the first part and the last word (which wraps to word 0) are
// done one at a time.
void Mt19937::RefillVector() {
    uint32_t* s = state_;
    const int firstPart = kMtWords - kMtShift;  // 227
    const int firstVector = firstPart & ~3;     // 224
    MtTwistRunSse2(s, outputs_, 0, firstVector, kMtShift);
    for (int i = firstVector; i < firstPart; ++i) {
        s[i] = MtTwist(s[i], s[i + 1], s[i + kMtShift]);
        outputs_[i] = MtTemper(s[i]);
    }
    MtTwistRunSse2(s, outputs_, firstPart, kMtWords - 1, kMtShift - kMtWords);
    const int last = kMtWords - 1;
    s[last] = MtTwist(s[last], s[0], s[kMtShift - 1]);
    outputs_[last] = MtTemper(s[last]);
}
