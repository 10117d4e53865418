// The entropy coding of T alone: every 1 MiB piece of the corpus is
// pre-passed and sorted once, then the coded forms of all pieces are written
// again and again (processor seconds, best of the repetitions), with the
// words the compressor chooses for them. Shows which words the corpus takes
// and how many binary decisions each costs.
//
//   coding_bench <corpus-list> [repetitions]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "bench/codec/process_time.h"
#include "bench/bench_arguments.h"
#include "bench/corpus_list.h"
#include "codec/block_codec.h"
#include "codec/block_noise.h"
#include "codec/block_sort.h"
#include "codec/coding_models.h"
#include "codec/long_match.h"
#include "codec/method_word.h"
#include "platform/memory_stream.h"
#include "platform/vml_exception.h"

namespace {

typedef std::vector<uint8_t> Bytes;

// What EncodeTransformOutput needs of a piece; the rest of the block's data is dropped after
// sorting.
struct Piece {
    Bytes lastColumn;
    uint32_t word;
};

// T and the chosen word of every piece, as CompressBlock forms them.
std::vector<Piece> SortedPieces(const Bytes& data) {
    // Allocated once at full piece size and used again for each piece.
    std::vector<uint32_t> rotations(kMaxBlockLength), scratch(kMaxBlockLength), groupSize(kMaxBlockLength),
        groupDepth(kMaxBlockLength), pairCounts(kPairCountEntries);
    Bytes literals(2 * size_t(kMaxBlockLength));
    std::vector<Piece> pieces;
    for (size_t at = 0; at < data.size(); at += kMaxBlockLength) {
        const uint32_t length = uint32_t(std::min<size_t>(kMaxBlockLength, data.size() - at));
        MemoryStream side;
        side.Allocate(length / 8 + 1024);
        bool complete = false;
        // The pre-pass keeps its positions in the memory that the sorter below uses for its pair
        // counts. This works because Encode has finished before the sort begins; the two must not
        // be interleaved.
        LongMatchPrepass prepass(reinterpret_cast<int32_t*>(pairCounts.data()));
        const uint32_t n = prepass.Encode(data.data() + at, length, literals.data(), &side, &complete);
        // With no literals there is no T to code, so the piece is left out of the list and of the
        // totals.
        if (n == 0) continue;
        BlockSortArrays arrays = {rotations.data(), scratch.data(), groupSize.data(), groupDepth.data(),
                                  pairCounts.data()};
        BlockSorter sorter(arrays);
        BlockStatistics statistics;
        Piece piece;
        piece.lastColumn.resize(n);
        try {
            // The first attempt, with true, may give up by throwing VmlZRKAddNoise. The literals
            // are then flipped in place and sorted again with false. That second call stands in
            // the handler, so an exception from it would leave this function.
            sorter.ForwardTransform(literals.data(), n, piece.lastColumn.data(), true, &statistics);
        } catch (const VmlZRKAddNoise&) {
            ToggleNoise(literals.data(), n);
            sorter.ForwardTransform(literals.data(), n, piece.lastColumn.data(), false, &statistics);
        }
        // The choice rests on the statistics gathered by the sort, so it has to come after it.
        piece.word = ChooseMethod(statistics.HistogramDeviation(), statistics.RunFraction(), n);
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

}  // namespace

int main(int argc, char** argv) {
    BenchArguments arguments;
    if (!ReadBenchArguments(argc, argv, "repetitions", 1, "", &arguments)) return 2;
    const int repetitions = arguments.count;
    // The pre-pass and the sort happen here, before a clock is read, so the figures below hold
    // entropy coding alone.
    const std::vector<Piece> pieces = SortedPieces(ReadJoinedCorpus(arguments.list));
    std::map<uint32_t, uint64_t> bytesOfWord;
    uint64_t total = 0;
    for (const Piece& p : pieces) {
        // Words are weighted by bytes of T, not by pieces: 1,000,000 bytes under one word and
        // 500,000 under another print as 66.7 % and 33.3 %.
        bytesOfWord[p.word] += p.lastColumn.size();
        total += p.lastColumn.size();
    }
    // Static storage keeps the tables off the stack; one set serves all pieces in turn.
    static CodingModelTables models;
    double best = 1e30;
    uint64_t coded = 0;
    for (int rep = 0; rep < repetitions; ++rep) {
        // Starts again in each repetition, so the size printed is that of one pass and not the sum
        // of all.
        coded = 0;
        const double start = ProcessSeconds();
        for (const Piece& p : pieces) {
            MemoryStream main;
            // Each piece gets a new stream with room for as many bytes as its T holds; setting it
            // up is part of the time measured.
            main.Allocate(uint32_t(p.lastColumn.size()));
            BlockProgressCounter progress;
            EncodeTransformOutput(p.lastColumn.data(), uint32_t(p.lastColumn.size()), p.word, &models, &main,
                                  &progress);
            coded += main.GetLength();
        }
        best = std::min(best, ProcessSeconds() - start);
    }
    std::printf("%zu pieces, %llu bytes of T, coded to %llu bytes\n", pieces.size(),
                static_cast<unsigned long long>(total), static_cast<unsigned long long>(coded));
    for (const auto& w : bytesOfWord) {
        std::printf("  word %08x: %5.1f %% of T\n", w.first, 100.0 * w.second / total);
    }
    // Seconds become nanoseconds per byte: 0.05 s for 10,000,000 bytes of T gives 5.00 ns.
    std::printf("  entropy coding %.3f s (best of %d), %.2f ns per byte of T\n", best, repetitions,
                1e9 * best / total);
    return 0;
}
