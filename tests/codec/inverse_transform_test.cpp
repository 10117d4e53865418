#include "codec/inverse_transform.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "codec/block_codec.h"

namespace {

typedef std::vector<uint8_t> Bytes;

// The inverse as its definition reads: count the bytes, link every
// position to the row of its byte, then take N steps from the primary row.
Bytes DefinitionInverse(const Bytes& lastColumn, uint32_t primaryIndex) {
    const uint32_t n = uint32_t(lastColumn.size());
    uint32_t start[256] = {};
    for (uint8_t c : lastColumn) ++start[c];
    uint32_t sum = 0;
    for (uint32_t& s : start) {
        const uint32_t count = s;
        s = sum;
        sum += count;
    }
    std::vector<uint32_t> link(n);
    for (uint32_t i = 0; i < n; ++i) link[start[lastColumn[i]]++] = i;
    Bytes out(n);
    uint32_t pos = primaryIndex;
    for (uint32_t i = 0; i < n; ++i) {
        pos = link[pos];
        out[i] = lastColumn[pos];
    }
    return out;
}

enum class Column { kRandom, kFewBytes, kOneByte, kRuns };

Bytes MakeColumn(Column kind, uint32_t n, std::mt19937& random) {
    Bytes column(n);
    for (uint32_t i = 0; i < n; ++i) {
        switch (kind) {
            case Column::kRandom: column[i] = uint8_t(random()); break;
            case Column::kFewBytes: column[i] = uint8_t('a' + random() % 3); break;
            case Column::kOneByte: column[i] = 'z'; break;
            case Column::kRuns: column[i] = i > 0 && random() % 8 != 0 ? column[i - 1] : uint8_t(random()); break;
        }
    }
    return column;
}

// Any T and primary index, as a damaged container may carry: the rows then
// form many cycles, and the walk from the primary row goes round its cycle
// again and again. Lengths on both sides of where the walk is cut into
// pieces, and the largest.
TEST(InverseTransformTest, AnyColumnGivesTheDefinitionsWalk) {
    struct Case {
        Column kind;
        uint32_t length;
    };
    const Case cases[] = {{Column::kRandom, 1},        {Column::kRandom, 65535},       {Column::kRandom, 65536},
                          {Column::kFewBytes, 65537},  {Column::kRuns, 300001},        {Column::kOneByte, 200000},
                          {Column::kFewBytes, 524287}, {Column::kRandom, kMaxBlockLength}, {Column::kRuns, kMaxBlockLength}};
    std::mt19937 random(27);
    std::vector<uint32_t> links(kMaxBlockLength), staging(kMaxBlockLength);
    for (const Case& c : cases) {
        const Bytes column = MakeColumn(c.kind, c.length, random);
        for (uint32_t primary : {0u, c.length - 1, uint32_t(random() % c.length)}) {
            Bytes out(c.length);
            InverseTransform(column.data(), c.length, primary, InverseTransformTables{links.data(), staging.data()},
                             out.data());
            ASSERT_EQ(out, DefinitionInverse(column, primary))
                << "kind " << int(c.kind) << " length " << c.length << " primary " << primary;
        }
    }
}

}  // namespace
