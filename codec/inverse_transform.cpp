#include "codec/inverse_transform.h"

namespace {

// links[p]: the row that follows row p, shifted up by 8, with the
// first-column byte of row p (the byte to write for it) below.
void BuildLinks(const uint8_t* lastColumn, uint32_t length, uint32_t* links) {
    uint32_t next[256] = {};
    for (uint32_t i = 0; i < length; ++i) ++next[lastColumn[i]];
    uint32_t sum = 0;
    for (uint32_t c = 0; c < 256; ++c) {
        const uint32_t count = next[c];
        next[c] = sum;
        sum += count;
    }
    for (uint32_t i = 0; i < length; ++i) {
        const uint32_t c = lastColumn[i];
        links[next[c]++] = (i << 8) | c;
    }
}

// joined[p] = links[links[p] >> 8]: the link of the row a link leads to.
// The loads are independent of each other.
void JoinLinks(const uint32_t* links, uint32_t length, uint32_t* joined) {
    for (uint32_t p = 0; p < length; ++p) joined[p] = links[links[p] >> 8];
}

}  // namespace

// The walk is one chain of dependent random loads. Linking links twice
// shortens it fourfold: the fourth link of a row leads four rows on and
// carries the byte of the third; the bytes of the row itself, the next and
// the second come from its link, its second link and the link of that,
// loads the chain does not wait for.
void InverseTransform(const uint8_t* lastColumn, uint32_t length, uint32_t primaryIndex,
                      const InverseTransformTables& tables, uint8_t* output) {
    const uint32_t* links = tables.links;
    const uint32_t* secondLinks = tables.secondLinks;
    const uint32_t* fourthLinks = tables.fourthLinks;
    BuildLinks(lastColumn, length, tables.links);
    JoinLinks(links, length, tables.secondLinks);
    JoinLinks(secondLinks, length, tables.fourthLinks);
    uint32_t row = primaryIndex;
    uint32_t i = 0;
    for (; i + 3 < length; i += 4) {
        const uint32_t fourth = fourthLinks[row];
        const uint32_t second = secondLinks[row];
        output[i] = static_cast<uint8_t>(links[row]);
        output[i + 1] = static_cast<uint8_t>(second);
        output[i + 2] = static_cast<uint8_t>(links[second >> 8]);
        output[i + 3] = static_cast<uint8_t>(fourth);
        row = fourth >> 8;
    }
    for (; i < length; ++i) {
        const uint32_t link = links[row];
        output[i] = static_cast<uint8_t>(link);
        row = link >> 8;
    }
}
