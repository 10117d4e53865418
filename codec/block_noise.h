// Noise that breaks up a literal stream the sort finds too repetitive: the
// byte at every offset k = 0, 1023, 2046, ... is XORed with the low 8 bits of
// k. Applying it twice restores the bytes. A block that took it carries the
// noise flag in its method word.
#pragma once

#include <cstdint>

const uint32_t kNoiseSpacing = 1023;

inline void ToggleNoise(uint8_t* literals, uint32_t length) {
    for (uint32_t k = 0; k < length; k += kNoiseSpacing) literals[k] ^= static_cast<uint8_t>(k);
}
