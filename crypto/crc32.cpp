#include "crypto/crc32.h"

#include "platform/little_endian.h"

namespace {

const uint32_t kReflectedPolynomial = 0xEDB88320u;

// Polynomials over GF(2) modulo the CRC polynomial, in the reflected form
// the register uses: bit 31 is the coefficient of x^0, bit 0 that of x^31.
const uint32_t kOne = 0x80000000u;

// a * b modulo the CRC polynomial.
uint32_t MultiplyModulo(uint32_t a, uint32_t b) {
    uint32_t product = 0;
    // Walk a's coefficients from x^0 up while b runs through b * x^k.
    for (uint32_t bit = kOne; bit != 0; bit >>= 1) {
        if ((a & bit) != 0) product ^= b;
        b = (b & 1u) ? (b >> 1) ^ kReflectedPolynomial : b >> 1;
    }
    return product;
}

// x^(8 n) modulo the CRC polynomial: what n zero bytes do to a register.
uint32_t ShiftByBytes(uint64_t n) {
    uint32_t result = kOne;
    uint32_t square = kOne >> 8;  // x^8, then x^16, x^32, ...
    while (n != 0) {
        if ((n & 1u) != 0) result = MultiplyModulo(result, square);
        square = MultiplyModulo(square, square);
        n >>= 1;
    }
    return result;
}

}  // namespace

// With registers before the final inversion, feeding b after a turns a's
// register R into R * x^(8|b|) XOR (b's register from zero); the presets
// and inversions of the two CRCs cancel out in the same way.
uint32_t Crc32::Combine(uint32_t first, uint32_t second, uint64_t secondLength) {
    if (secondLength == 0) return first;
    return MultiplyModulo(first, ShiftByBytes(secondLength)) ^ second;
}

Crc32::Crc32() {
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t value = i;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 1u) ? (value >> 1) ^ kReflectedPolynomial : value >> 1;
        table_[0][i] = value;
    }
    for (int slice = 1; slice < kSlices; ++slice) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t previous = table_[slice - 1][i];
            table_[slice][i] = (previous >> 8) ^ table_[0][previous & 0xFFu];
        }
    }
}

uint32_t Crc32::Update(const void* data, size_t length, uint32_t previous) const {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    uint32_t crc = ~previous;
    while (length >= 16) {
        // Byte j of the sixteen still has 15 - j bytes behind it.
        const uint32_t first = GetU32(p) ^ crc;
        const uint32_t second = GetU32(p + 4);
        const uint32_t third = GetU32(p + 8);
        const uint32_t fourth = GetU32(p + 12);
        crc = table_[15][first & 0xFFu] ^ table_[14][(first >> 8) & 0xFFu] ^
              table_[13][(first >> 16) & 0xFFu] ^ table_[12][first >> 24] ^
              table_[11][second & 0xFFu] ^ table_[10][(second >> 8) & 0xFFu] ^
              table_[9][(second >> 16) & 0xFFu] ^ table_[8][second >> 24] ^
              table_[7][third & 0xFFu] ^ table_[6][(third >> 8) & 0xFFu] ^
              table_[5][(third >> 16) & 0xFFu] ^ table_[4][third >> 24] ^
              table_[3][fourth & 0xFFu] ^ table_[2][(fourth >> 8) & 0xFFu] ^
              table_[1][(fourth >> 16) & 0xFFu] ^ table_[0][fourth >> 24];
        p += 16;
        length -= 16;
    }
    while (length > 0) {
        crc = (crc >> 8) ^ table_[0][(crc ^ *p) & 0xFFu];
        ++p;
        --length;
    }
    return ~crc;
}
