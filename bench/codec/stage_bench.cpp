// Where one codec worker spends its time: every 1 MiB piece of the files of
// a corpus list (see bench/make_corpus.sh) goes through the stages of
// CompressBlock and DecodeBlock one by one, each timed on its own (processor
// seconds, summed over the pieces; the best of the repetitions). Builds for
// Windows as well, to compare the 32-bit build stage by stage.
//
//   stage_bench <corpus-list> [repetitions]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/codec/process_time.h"
#include "bench/bench_arguments.h"
#include "bench/corpus_list.h"
#include "codec/block_codec.h"
#include "codec/block_noise.h"
#include "codec/block_sort.h"
#include "codec/coding_models.h"
#include "codec/inverse_transform.h"
#include "codec/long_match.h"
#include "codec/method_word.h"
#include "platform/memory_stream.h"
#include "platform/vml_exception.h"

namespace {

typedef std::vector<uint8_t> Bytes;

// The order carries meaning: the stages before kDecode make up packing, those from it on
// unpacking, and main tells them apart by comparing with kDecode. kStages is the count that sizes
// the arrays, so it stays last, and kStageNames must follow the same order.
enum Stage { kPrepass, kSort, kEncode, kDecode, kInverse, kUndoPrepass, kStages };
const char* const kStageNames[kStages] = {"pre-pass", "block sort", "entropy coding", "symbol decoding",
                                          "inverse transform", "pre-pass undone"};

// Buffers for the largest piece, allocated once so that the timed stages need not allocate them.
// Several have two uses: rotations and scratch serve the sort and later the inverse transform,
// pairCounts the sort and both directions of the pre-pass. The stages must therefore run one after
// another on a Work.
struct Work {
    std::vector<uint32_t> rotations, scratch, groupSize, groupDepth, pairCounts;
    Bytes literals, lastColumn, restored, output;
    CodingModelTables models;
    Work()
        : rotations(kMaxBlockLength), scratch(kMaxBlockLength), groupSize(kMaxBlockLength),
          groupDepth(kMaxBlockLength), pairCounts(kPairCountEntries), literals(2 * kMaxBlockLength),
          lastColumn(kMaxBlockLength), restored(kMaxBlockLength), output(kMaxBlockLength) {}
    // The sorter gets raw pointers into the vectors, so they must not be resized while it is in
    // use.
    BlockSorter Sorter() {
        BlockSortArrays a = {rotations.data(), scratch.data(), groupSize.data(), groupDepth.data(),
                             pairCounts.data()};
        return BlockSorter(a);
    }
    int32_t* Positions() { return reinterpret_cast<int32_t*>(pairCounts.data()); }
};

// Adds the time from its construction to the end of its scope to the total. The bare blocks in
// RunPiece set what is measured: what stands outside them, such as allocating the streams, is not
// counted.
class Timer {
public:
    explicit Timer(double* total) : total_(total), start_(ProcessSeconds()) {}
    ~Timer() { *total_ += ProcessSeconds() - start_; }

private:
    double* total_;
    double start_;
};

// All stages of one piece, as CompressBlock and DecodeBlock run them (the
// noise retry included); false when the piece does not come back.
bool RunPiece(Work& w, const uint8_t* piece, uint32_t length, double* seconds) {
    MemoryStream side;
    // For a full piece of 1 MiB this is 131072 + 1024 = 132096 bytes.
    side.Allocate(length / 8 + 1024);
    bool complete = false;
    uint32_t n;
    {
        Timer t(&seconds[kPrepass]);
        n = LongMatchPrepass(w.Positions()).Encode(piece, length, w.literals.data(), &side, &complete);
    }
    // Counts as a success without a round trip; only the pre-pass has been timed for such a piece.
    if (n == 0) return true;
    BlockStatistics statistics;
    uint32_t primaryIndex;
    bool noise = false;
    {
        // The timer encloses the retry too, so a piece that is sorted twice is charged for the
        // attempt given up, the flip and the second sort.
        Timer t(&seconds[kSort]);
        BlockSorter sorter = w.Sorter();
        try {
            primaryIndex = sorter.ForwardTransform(w.literals.data(), n, w.lastColumn.data(), true, &statistics);
        } catch (const VmlZRKAddNoise&) {
            // Remembered so that the flip can be undone after the inverse transform.
            noise = true;
            ToggleNoise(w.literals.data(), n);
            primaryIndex = sorter.ForwardTransform(w.literals.data(), n, w.lastColumn.data(), false, &statistics);
        }
    }
    const uint32_t word = ChooseMethod(statistics.HistogramDeviation(), statistics.RunFraction(), n);
    MemoryStream main;
    main.Allocate(n);
    BlockProgressCounter progress;
    {
        Timer t(&seconds[kEncode]);
        EncodeTransformOutput(w.lastColumn.data(), n, word, &w.models, &main, &progress);
    }
    MemoryStream coded;
    coded.Attach(main.start, main.GetLength());
    {
        Timer t(&seconds[kDecode]);
        // Writes over the column the encoder has just read. The inverse transform thus works on
        // decoded bytes, and a decoding error is carried on to the comparison at the end.
        DecodeTransformOutput(&coded, n, word, &w.models, w.lastColumn.data(), &progress);
    }
    {
        Timer t(&seconds[kInverse]);
        const InverseTransformTables tables = {w.rotations.data(), w.scratch.data()};
        InverseTransform(w.lastColumn.data(), n, primaryIndex, tables, w.restored.data());
        // The sort saw flipped literals, so the inverse gives flipped ones back. They must be
        // restored before the pre-pass is undone, which expects the literals as it produced them.
        if (noise) ToggleNoise(w.restored.data(), n);
    }
    MemoryStream sideCoded;
    sideCoded.Attach(side.start, side.GetLength());
    {
        Timer t(&seconds[kUndoPrepass]);
        LongMatchPrepass(w.Positions()).Decode(w.restored.data(), n, &sideCoded, w.output.data(), length);
    }
    // The single check for the whole chain, made against the original piece and outside the
    // timers.
    return std::memcmp(w.output.data(), piece, length) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    BenchArguments arguments;
    if (!ReadBenchArguments(argc, argv, "repetitions", 1, "", &arguments)) return 2;
    const int repetitions = arguments.count;
    const Bytes data = ReadJoinedCorpus(arguments.list);
    // Static because Work holds the model tables as a direct member, which would otherwise lie on
    // the stack.
    static Work work;
    double best[kStages];
    for (double& b : best) b = 1e30;
    for (int rep = 0; rep < repetitions; ++rep) {
        // Zeroed for each repetition, since RunPiece adds to it piece by piece.
        double seconds[kStages] = {};
        for (size_t at = 0; at < data.size(); at += kMaxBlockLength) {
            const uint32_t length = uint32_t(std::min<size_t>(kMaxBlockLength, data.size() - at));
            if (!RunPiece(work, data.data() + at, length, seconds)) {
                std::fprintf(stderr, "piece at %zu does not come back\n", at);
                return 1;
            }
        }
        // The best is taken per stage, so the sums below may mix repetitions: stages of 3 and 5 s
        // in one and 4 and 4 s in the next give 3 + 4 = 7 s, though each repetition took 8.
        for (int s = 0; s < kStages; ++s) best[s] = std::min(best[s], seconds[s]);
    }
    const double pack = best[kPrepass] + best[kSort] + best[kEncode];
    const double unpack = best[kDecode] + best[kInverse] + best[kUndoPrepass];
    std::printf("%zu bytes, processor seconds (best of %d)\n", data.size(), repetitions);
    for (int s = 0; s < kStages; ++s) {
        // A share refers to its own direction, so the packing stages add up to 100 % and the
        // unpacking stages do so again: a sort of 5 s in 10 s of packing shows 50.0 %.
        const double whole = s < kDecode ? pack : unpack;
        std::printf("  %-18s %7.3f s  %5.1f %% of %s\n", kStageNames[s], best[s], 100 * best[s] / whole,
                    s < kDecode ? "packing" : "unpacking");
    }
    std::printf("  packing %.3f s (%.2f MB/s), unpacking %.3f s (%.2f MB/s)\n", pack, data.size() / 1e6 / pack,
                unpack, data.size() / 1e6 / unpack);
    return 0;
}
