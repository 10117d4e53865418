// SHA-1 (FIPS 180-1) with the digest rendered as 40 lower-case hex characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class Sha1 {
public:
    Sha1() { Reset(); }
    virtual ~Sha1() {}

    virtual void Reset();
    virtual void Update(const void* data, size_t length);
    virtual void Finish();
    virtual std::string HexDigest() const;

protected:
    virtual void Transform();
    // implementation members are the implementer's choice (crypto/sha1.cpp)
    uint32_t state_[5];
    uint32_t bitCountLow_, bitCountHigh_;
    uint32_t fill_;
    uint8_t buffer_[64];
};
