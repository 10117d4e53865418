// The three unpacking stages on their own, on real blocks: every 1 MiB piece
// of a corpus list (see bench/make_corpus.sh) is packed once; then, round
// after round, every piece's symbol decoding, inverse transform and pre-pass
// undoing run from their prepared inputs (processor seconds per stage; the
// median and the spread of the rounds). Every output is checked.
//
//   decode_bench <corpus-list> [rounds] [stage]
//
// With a stage ("symbols", "inverse" or "prepass") only that stage runs,
// once: for instruction counts under callgrind.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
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

// One piece as the packer left it, with what each unpacking stage needs.
struct PackedPiece {
    Bytes piece;       // the original bytes
    Bytes literals;    // the pre-pass's literal stream (the noise flip applied)
    Bytes lastColumn;  // T
    Bytes main;        // T's coded form
    Bytes side;        // the pre-pass's side stream
    uint32_t word = 0;
    uint32_t primaryIndex = 0;
    bool noise = false;
};

struct Work {
    std::vector<uint32_t> rotations, scratch, groupSize, groupDepth, pairCounts;
    Bytes output;
    std::unique_ptr<CodingModelTables> models;
    Work()
        : rotations(kMaxBlockLength), scratch(kMaxBlockLength), groupSize(kMaxBlockLength),
          groupDepth(kMaxBlockLength), pairCounts(kPairCountEntries), output(kMaxBlockLength),
          models(new CodingModelTables) {}
    int32_t* Positions() { return reinterpret_cast<int32_t*>(pairCounts.data()); }
};

PackedPiece Pack(Work& w, const uint8_t* data, uint32_t length) {
    PackedPiece p;
    p.piece.assign(data, data + length);
    p.literals.resize(2 * size_t(kMaxBlockLength));
    MemoryStream side;
    side.Allocate(length / 8 + 1024);
    bool complete = false;
    const uint32_t n = LongMatchPrepass(w.Positions()).Encode(data, length, p.literals.data(), &side, &complete);
    p.literals.resize(n);
    p.side.assign(side.start, side.current);
    if (n == 0) return p;
    BlockSortArrays arrays = {w.rotations.data(), w.scratch.data(), w.groupSize.data(), w.groupDepth.data(),
                              w.pairCounts.data()};
    BlockSorter sorter(arrays);
    BlockStatistics statistics;
    p.lastColumn.resize(n);
    Bytes sorted = p.literals;
    sorted.resize(2 * size_t(kMaxBlockLength));
    try {
        p.primaryIndex = sorter.ForwardTransform(sorted.data(), n, p.lastColumn.data(), true, &statistics);
    } catch (const VmlZRKAddNoise&) {
        p.noise = true;
        ToggleNoise(sorted.data(), n);
        p.primaryIndex = sorter.ForwardTransform(sorted.data(), n, p.lastColumn.data(), false, &statistics);
    }
    p.word = ChooseMethod(statistics.HistogramDeviation(), statistics.RunFraction(), n);
    MemoryStream main;
    main.Allocate(n);
    BlockProgressCounter progress;
    EncodeTransformOutput(p.lastColumn.data(), n, p.word, w.models.get(), &main, &progress);
    p.main.assign(main.start, main.current);
    return p;
}

enum Stage { kSymbols, kInverse, kPrepass, kStages };
const char* const kStageNames[kStages] = {"symbols", "inverse", "prepass"};

// Runs one stage of one piece into w.output; false when it does not give
// the packer's input of that stage back.
bool RunStage(Work& w, PackedPiece& p, Stage stage) {
    const uint32_t n = uint32_t(p.lastColumn.size());
    if (stage == kSymbols) {
        if (n == 0) return true;
        MemoryStream coded;
        coded.Attach(p.main.data(), uint32_t(p.main.size()));
        BlockProgressCounter progress;
        DecodeTransformOutput(&coded, n, p.word, w.models.get(), w.output.data(), &progress);
        return std::memcmp(w.output.data(), p.lastColumn.data(), n) == 0;
    }
    if (stage == kInverse) {
        if (n == 0) return true;
        const InverseTransformTables tables = {w.rotations.data(), w.scratch.data()};
        InverseTransform(p.lastColumn.data(), n, p.primaryIndex, tables, w.output.data());
        if (p.noise) ToggleNoise(w.output.data(), n);
        return std::memcmp(w.output.data(), p.literals.data(), n) == 0;
    }
    MemoryStream side;
    side.Attach(p.side.data(), uint32_t(p.side.size()));
    LongMatchPrepass(w.Positions())
        .Decode(p.literals.data(), uint32_t(p.literals.size()), &side, w.output.data(), uint32_t(p.piece.size()));
    return std::memcmp(w.output.data(), p.piece.data(), p.piece.size()) == 0;
}

bool RunAll(Work& w, std::vector<PackedPiece>& pieces, Stage stage) {
    for (PackedPiece& p : pieces) {
        if (!RunStage(w, p, stage)) return false;
    }
    return true;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    BenchArguments arguments;
    if (!ReadBenchArguments(argc, argv, "rounds", 7, "[symbols|inverse|prepass]", &arguments)) return 2;
    const int rounds = arguments.count;
    const Bytes data = ReadJoinedCorpus(arguments.list);
    static Work work;
    std::vector<PackedPiece> pieces;
    for (size_t at = 0; at < data.size(); at += kMaxBlockLength) {
        const uint32_t length = uint32_t(std::min<size_t>(kMaxBlockLength, data.size() - at));
        pieces.push_back(Pack(work, data.data() + at, length));
    }
    if (argc > 3) {
        for (int s = 0; s < kStages; ++s) {
            if (std::string(argv[3]) == kStageNames[s]) return RunAll(work, pieces, Stage(s)) ? 0 : 1;
        }
        std::fprintf(stderr, "unknown stage %s\n", argv[3]);
        return 2;
    }
    std::vector<double> seconds[kStages];
    for (int round = 0; round < rounds; ++round) {
        for (int s = 0; s < kStages; ++s) {
            const double start = ProcessSeconds();
            if (!RunAll(work, pieces, Stage(s))) {
                std::fprintf(stderr, "stage %s does not give its input back\n", kStageNames[s]);
                return 1;
            }
            seconds[s].push_back(ProcessSeconds() - start);
        }
    }
    std::map<uint32_t, int> words;
    size_t symbols = 0;
    for (const PackedPiece& p : pieces) {
        if (!p.lastColumn.empty()) ++words[p.word];
        symbols += p.lastColumn.size();
    }
    std::printf("%zu bytes in %zu pieces, %zu transform bytes; words:", data.size(), pieces.size(), symbols);
    for (const auto& w : words) std::printf(" %08x x%d", w.first, w.second);
    std::printf("\nprocessor seconds, median (min-max) of %d rounds\n", rounds);
    for (int s = 0; s < kStages; ++s) {
        std::printf("  %-8s %7.3f s (%.3f-%.3f)\n", kStageNames[s], Median(seconds[s]),
                    *std::min_element(seconds[s].begin(), seconds[s].end()),
                    *std::max_element(seconds[s].begin(), seconds[s].end()));
    }
    return 0;
}
