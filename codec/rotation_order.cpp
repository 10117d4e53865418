#include "codec/rotation_order.h"

#include <cstring>

namespace {

struct LeastRotation {
    uint32_t start;       // a start of the least rotation
    uint32_t rootLength;  // length of the Lyndon word it is a power of
};

// Duval's factorization of the doubled block into Lyndon words that do not
// increase: the last factor that starts in the first copy starts the least
// rotation. In each round s[i..j) is a power of the Lyndon word of length
// j - k followed by a prefix of it; it grows while the next byte is not
// below the byte one word length back.
LeastRotation FindLeastRotation(const uint8_t* s, uint32_t n) {
    const uint32_t end = 2 * n;
    LeastRotation least = {0, n};
    uint32_t i = 0;
    while (i < n) {
        least.start = i;
        uint32_t j = i + 1;
        uint32_t k = i;
        while (j < end && s[k] <= s[j]) {
            k = s[k] < s[j] ? i : k + 1;
            ++j;
        }
        least.rootLength = j - k;
        while (i <= k) i += j - k;
    }
    return least;
}

// Rotation i of the least rotation is rotation start + i of the block.
void ShiftToBlockStarts(uint32_t* rotations, uint32_t n, uint32_t start) {
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t s = rotations[i] + start;
        rotations[i] = s >= n ? s - n : s;
    }
}

// The block is the root repeated n / root times: each rotation of the root
// stands for the copies start + i, start + i + root, ..., which are
// identical and keep ascending starts. The entries spread out from the
// back, so each one is read before its place is written.
void ExpandRootOrder(uint32_t* rotations, uint32_t n, uint32_t root, uint32_t start) {
    const uint32_t copies = n / root;
    for (uint32_t i = root; i-- > 0;) {
        const uint32_t first = (rotations[i] + start) % root;
        uint32_t* out = rotations + size_t(i) * copies;
        for (uint32_t c = 0; c < copies; ++c) out[c] = first + c * root;
    }
}

}  // namespace

bool OrderRotations(const uint8_t* block, uint32_t n, uint32_t* rotations, const SuffixArraySpace& space) {
    const LeastRotation least = FindLeastRotation(block, n);
    const uint8_t* rotated = block + least.start;  // the least rotation
    const uint32_t root = least.rootLength;
    if (root > n) return false;
    if (root < n && (n % root != 0 || std::memcmp(rotated, rotated + root, n - root) != 0)) return false;
    BuildLyndonSuffixArray(block, n, root, least.start, rotations, space);
    if (root == n) {
        ShiftToBlockStarts(rotations, n, least.start);
    } else {
        ExpandRootOrder(rotations, n, root, least.start);
    }
    return true;
}
