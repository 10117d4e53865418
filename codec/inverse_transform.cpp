#include "codec/inverse_transform.h"

namespace {

// A link: the row it leads to, shifted up by 8, with the first-column byte
// of the row it belongs to (the byte to write for that row) below.
uint32_t NextRow(uint32_t link) { return link >> 8; }
uint8_t RowByte(uint32_t link) { return static_cast<uint8_t>(link); }

// links[p], the link of row p to the row after it. T is taken in four
// quarters, each with its own counts and next free rows, one position of
// each quarter in turn: a run of one byte, which T is full of, then makes
// four independent chains of increments through memory instead of one.
// The rows of a byte still go to its positions in ascending order, since
// every quarter's rows come after those of the quarters before it.
const uint32_t kQuarters = 4;

void BuildLinks(const uint8_t* lastColumn, uint32_t length, uint32_t* links) {
    const uint32_t quarter = length / kQuarters;
    const uint32_t lastStart = (kQuarters - 1) * quarter;
    uint32_t next[kQuarters][256] = {};
    for (uint32_t i = 0; i < quarter; ++i) {
        for (uint32_t q = 0; q < kQuarters; ++q) ++next[q][lastColumn[q * quarter + i]];
    }
    for (uint32_t i = lastStart + quarter; i < length; ++i) ++next[kQuarters - 1][lastColumn[i]];
    uint32_t sum = 0;
    for (uint32_t c = 0; c < 256; ++c) {
        for (uint32_t q = 0; q < kQuarters; ++q) {
            const uint32_t count = next[q][c];
            next[q][c] = sum;
            sum += count;
        }
    }
    for (uint32_t i = 0; i < quarter; ++i) {
        for (uint32_t q = 0; q < kQuarters; ++q) {
            const uint32_t at = q * quarter + i;
            const uint32_t c = lastColumn[at];
            links[next[q][c]++] = (at << 8) | c;
        }
    }
    for (uint32_t at = lastStart + quarter; at < length; ++at) {
        const uint32_t c = lastColumn[at];
        links[next[kQuarters - 1][c]++] = (at << 8) | c;
    }
}

// joined[p] = links[NextRow(links[p])]: from links that lead k rows on,
// links that lead 2k rows on and carry the byte of the row k on. The loads
// are independent of each other.
void JoinLinks(const uint32_t* links, uint32_t length, uint32_t* joined) {
    for (uint32_t p = 0; p < length; ++p) joined[p] = links[NextRow(links[p])];
}

}  // namespace

// The walk is one chain of dependent random loads. Joining the links three
// times shortens it eightfold: the eighth link of a row leads eight rows on
// and carries the byte of the seventh, the fourth link the byte of the
// third; the other six bytes come from the links of the rows between, loads
// the chain does not wait for.
void InverseTransform(const uint8_t* lastColumn, uint32_t length, uint32_t primaryIndex,
                      const InverseTransformTables& tables, uint8_t* output) {
    const uint32_t* links = tables.links;
    const uint32_t* fourthLinks = tables.fourthLinks;
    const uint32_t* eighthLinks = tables.eighthLinks;
    uint32_t* secondLinks = tables.eighthLinks;
    BuildLinks(lastColumn, length, tables.links);
    JoinLinks(links, length, secondLinks);
    JoinLinks(secondLinks, length, tables.fourthLinks);
    JoinLinks(fourthLinks, length, tables.eighthLinks);
    uint32_t row = primaryIndex;
    uint32_t i = 0;
    for (; i + 7 < length; i += 8) {
        const uint32_t eighth = eighthLinks[row];
        const uint32_t fourth = fourthLinks[row];
        const uint32_t first = links[row];
        const uint32_t second = links[NextRow(first)];
        const uint32_t fifth = links[NextRow(fourth)];
        const uint32_t sixth = links[NextRow(fifth)];
        output[i] = RowByte(first);
        output[i + 1] = RowByte(second);
        output[i + 2] = RowByte(links[NextRow(second)]);
        output[i + 3] = RowByte(fourth);
        output[i + 4] = RowByte(fifth);
        output[i + 5] = RowByte(sixth);
        output[i + 6] = RowByte(links[NextRow(sixth)]);
        output[i + 7] = RowByte(eighth);
        row = NextRow(eighth);
    }
    for (; i < length; ++i) {
        const uint32_t link = links[row];
        output[i] = RowByte(link);
        row = NextRow(link);
    }
}
