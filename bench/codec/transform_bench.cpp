// The forward transform on real blocks: every 1 MiB piece of the files of a
// corpus list (see bench/make_corpus.sh) goes through the long-match
// pre-pass, then through the reference sort and the codec's transform with
// the work limit (the codec's first attempt), and through both sorts
// without it: suffix sorting and the reference's prefix doubling. Prints
// the processor seconds of each and stops with an error at the first block
// where T, the primary index or the noise decision differ.
//
//   transform_bench <corpus-list> [repetitions]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/codec/process_time.h"
#include "bench/bench_arguments.h"
#include "bench/corpus_list.h"
#include "codec/block_codec.h"
#include "codec/block_sort.h"
#include "codec/long_match.h"
#include "platform/memory_stream.h"
#include "platform/vml_exception.h"

namespace {

// The corpus, the literals and the last columns share this one type, so an Outcome can compare
// whole columns with ==.
typedef std::vector<uint8_t> Bytes;

// Working storage for all four sorts, sized once for the largest block and reused by each call of
// Transform, so allocating it is never part of a measured time.
struct Arrays {
    std::vector<uint32_t> rotations, scratch, groupSize, groupDepth, pairCounts;
    Bytes literals, output;
    Arrays()
        : rotations(kMaxBlockLength), scratch(kMaxBlockLength), groupSize(kMaxBlockLength),
          groupDepth(kMaxBlockLength), pairCounts(kPairCountEntries), literals(2 * kMaxBlockLength),
          output(kMaxBlockLength) {}
    // The sorter gets bare pointers into the vectors. They stay valid because no vector is resized
    // after construction, and the sorter must not outlive this object.
    BlockSorter Sorter() {
        BlockSortArrays a = {rotations.data(), scratch.data(), groupSize.data(), groupDepth.data(),
                             pairCounts.data()};
        return BlockSorter(a);
    }
};

// On noise the exception leaves before the index is assigned and the column is not copied, so
// primaryIndex stays 0 and lastColumn empty. Two noisy outcomes therefore compare equal.
struct Outcome {
    bool noise = false;
    uint32_t primaryIndex = 0;
    Bytes lastColumn;
};

enum class Sort { kLimitedReference, kLimited, kSuffixSort, kDoubling };

// One transform of literals[0..n).
Outcome Transform(Arrays& arrays, const Bytes& literals, uint32_t n, Sort sort, double* seconds) {
    BlockSorter sorter = arrays.Sorter();
    BlockStatistics statistics;
    Outcome outcome;
    // Each sort gets a fresh copy in a writable buffer, so nothing an earlier sort did to the
    // block can reach the next one. The copy is made before the clock starts.
    std::copy(literals.begin(), literals.begin() + n, arrays.literals.begin());
    uint8_t* block = arrays.literals.data();
    uint8_t* output = arrays.output.data();
    const double start = ProcessSeconds();
    try {
        if (sort == Sort::kLimitedReference) {
            outcome.primaryIndex = sorter.ReferenceTransform(block, n, output, true, &statistics);
        } else if (sort == Sort::kLimited) {
            outcome.primaryIndex = sorter.ForwardTransform(block, n, output, true, &statistics);
        } else if (sort == Sort::kSuffixSort) {
            outcome.primaryIndex = sorter.ForwardTransform(block, n, output, false, &statistics);
        } else {
            outcome.primaryIndex = sorter.ReferenceTransform(block, n, output, false, &statistics);
        }
    } catch (const VmlZRKAddNoise&) {
        // Only the noise exception counts as a result; another exception would end the run. The
        // time spent until the throw is still added below, as it is part of the cost of the
        // attempt.
        outcome.noise = true;
    }
    *seconds += ProcessSeconds() - start;
    // Copied after the clock has been read, because the next Transform call writes into the same
    // output buffer.
    if (!outcome.noise) outcome.lastColumn.assign(output, output + n);
    return outcome;
}

bool Same(const Outcome& a, const Outcome& b) {
    return a.noise == b.noise && a.primaryIndex == b.primaryIndex && a.lastColumn == b.lastColumn;
}

}  // namespace

int main(int argc, char** argv) {
    BenchArguments arguments;
    if (!ReadBenchArguments(argc, argv, "repetitions", 1, "", &arguments)) return 2;
    const int repetitions = arguments.count;
    // The files are joined before they are cut, so a block can span two of them: with 1 MiB
    // blocks, files of 1.5 and 1 MiB give a second block with half a MiB of each.
    const Bytes data = ReadJoinedCorpus(arguments.list);
    Arrays arrays;
    std::vector<int32_t> positions(kPositionTableEntries);
    Bytes literals(kMaxBlockLength);
    double reference = 0, limited = 0, suffix = 0, doubling = 0;
    int blocks = 0, noisy = 0;
    for (size_t at = 0; at < data.size(); at += kMaxBlockLength) {
        // Every block is full except possibly the last, which holds what remains.
        const uint32_t length = uint32_t(std::min<size_t>(kMaxBlockLength, data.size() - at));
        MemoryStream side;
        side.Allocate(length / 8 + 1024);
        bool complete = false;
        const uint32_t n = LongMatchPrepass(positions.data()).Encode(data.data() + at, length, literals.data(),
                                                                      &side, &complete);
        // With no literals left there is nothing to sort, and the block is not counted in the
        // totals.
        if (n == 0) continue;
        Outcome first, codec, bySuffix, byDoubling;
        for (int rep = 0; rep < repetitions; ++rep) {
            // Times add up over the repetitions, but each one overwrites the outcomes, so the
            // comparison below sees those of the last.
            first = Transform(arrays, literals, n, Sort::kLimitedReference, &reference);
            codec = Transform(arrays, literals, n, Sort::kLimited, &limited);
            bySuffix = Transform(arrays, literals, n, Sort::kSuffixSort, &suffix);
            byDoubling = Transform(arrays, literals, n, Sort::kDoubling, &doubling);
        }
        ++blocks;
        noisy += first.noise;
        // The limited pair must agree, and so must the unlimited pair. The third test ties the
        // pairs together, but only without noise, since a noisy outcome has no column to compare.
        if (!Same(first, codec) || !Same(bySuffix, byDoubling) || (!first.noise && !Same(first, bySuffix))) {
            std::fprintf(stderr, "block at %zu (%u literals): the sorts differ\n", at, n);
            return 1;
        }
    }
    std::printf("%d blocks (%d reach the work limit): every sort gives the same T, primary index and "
                "noise decision\n", blocks, noisy);
    // Each ratio is reference time over codec time, so above 1 the codec is faster: 3.0 s against
    // 1.5 s prints 2.00x.
    std::printf("processor seconds over %d repetition(s):\n  with the limit: reference %.3f, the codec's "
                "transform %.3f (%.2fx)\n  without: prefix doubling %.3f, suffix sorting %.3f (%.2fx)\n",
                repetitions, reference, limited, reference / limited, doubling, suffix, doubling / suffix);
    return 0;
}
