// The archive cipher: bytes XORed with a keystream drawn from MT19937, keyed
// from a key string. Encryption and decryption are the same operation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "crypto/mt19937.h"

class KeystreamCipher {
public:
    KeystreamCipher();
    virtual ~KeystreamCipher() {}

    // Mixes the key's bytes (sign-extended) into the words Seed(kCipherSeed)
    // writes and seeds the generator with the result. The empty key gives
    // the keystream of Reset.
    // Known property of the format: the generator is linear and each
    // keystream word folds outputs two places apart, so two keys whose mixed
    // words differ by a pattern repeating every second word give the same
    // keystream. That makes every one-byte key equal to the empty key, and
    // keys of odd length equal when the same change is XORed into all their
    // even-numbered bytes ("abc" and "cba").
    virtual void SetKey(const std::string& key);
    virtual void SeedArray(const uint32_t* words, uint32_t count);
    virtual void Seed(uint32_t seed);
    virtual void Reset();
    // XORs the next length keystream bytes into the buffer. Calls continue
    // one stream: a word left part-used by one call serves the next.
    virtual void Encrypt(void* buffer, size_t length);
    virtual void Decrypt(void* buffer, size_t length) { Encrypt(buffer, length); }

private:
    // Eight generator outputs folded into one keystream word.
    uint32_t NextWord();

    uint32_t count_ = 0;  // keystream bytes handed out since the last keying
    uint32_t word_ = 0;   // the current keystream word, least significant byte first
    Mt19937 generator_;
};
