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

    virtual void SetKey(const std::string& key);
    virtual void SeedArray(const uint32_t* words, uint32_t count);
    virtual void Seed(uint32_t seed);
    virtual void Reset();
    virtual void Encrypt(void* buffer, size_t length);
    virtual void Decrypt(void* buffer, size_t length) { Encrypt(buffer, length); }

private:
    uint32_t count_ = 0;
    uint32_t word_ = 0;
    Mt19937 generator_;
};
