// Single-thread throughput of CompressBlock and DecodeBlock over the files
// of a corpus list (see bench/make_corpus.sh), beside bzip2 -9 and xz -6 on
// the same bytes.
//
//   codec_bench <corpus-list> [repetitions] [codec-only]
//
// The files of one kind are joined into one stream; the codec works on it
// in 1 MiB pieces, the two tools get it as one file. Times are processor
// seconds (user + system, so that other work on a shared machine counts
// little): the best of the repetitions for the codec, one run of each tool
// (its process start included, negligible at these sizes).
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_arguments.h"
#include "bench/corpus_list.h"
#include "codec/block_codec.h"
#include "platform/vml_exception.h"

namespace {

typedef std::vector<uint8_t> Bytes;

// Seconds and microseconds are summed apart and joined at the end: 1 s 600000 us user and 0 s
// 700000 us system give 1 + 1.3 = 2.3.
double Seconds(const rusage& usage) {
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Processor time of this process.
double Now() {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return Seconds(usage);
}

// Processor time of the finished child processes (the tools).
double ChildrenNow() {
    rusage usage;
    getrusage(RUSAGE_CHILDREN, &usage);
    return Seconds(usage);
}

// Opening at the end makes the first tellg the size; a file that cannot be opened gives -1.
long long FileSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    return in ? static_cast<long long>(in.tellg()) : -1;
}

// The zeros also stand for a tool that was not run, and Print leaves out the ratio when packed is
// 0.
struct Result {
    double compressSeconds = 0;
    double decompressSeconds = 0;
    long long packed = 0;
};

// Packs all pieces and then unpacks them all in each repetition, timing the two halves apart. The
// best times are kept separately, so they may come from different repetitions. A failed round trip
// ends the program, so no figures are printed for output that differs from the input.
Result RunCodec(BlockCodec& codec, const Bytes& data, int repetitions) {
    Result r;
    // Far above a real time, so the first repetition replaces it.
    r.compressSeconds = r.decompressSeconds = 1e30;
    std::vector<Bytes> containers;
    for (size_t at = 0; at < data.size(); at += kMaxBlockLength) {
        // Room for the piece and 8 bytes more, made before the clock starts. With 1 MiB pieces,
        // 2.5 MiB of data gives three containers, the last for 0.5 MiB + 8.
        containers.push_back(Bytes(std::min<size_t>(kMaxBlockLength, data.size() - at) + 8));
    }
    Bytes restored(kMaxBlockLength);
    for (int rep = 0; rep < repetitions; ++rep) {
        long long packed = 0;
        double start = Now();
        for (size_t i = 0; i < containers.size(); ++i) {
            const size_t at = i * kMaxBlockLength;
            const uint32_t length = uint32_t(std::min<size_t>(kMaxBlockLength, data.size() - at));
            // The previous repetition left the container cut to its packed size, so it is grown
            // back before CompressBlock writes into it. Shrinking a vector keeps its capacity, so
            // this allocates nothing anew.
            containers[i].resize(length + 8);
            containers[i].resize(codec.CompressBlock(containers[i].data(), data.data() + at, length));
            packed += containers[i].size();
        }
        r.compressSeconds = std::min(r.compressSeconds, Now() - start);
        r.packed = packed;
        start = Now();
        size_t at = 0;
        bool same = true;
        for (const Bytes& c : containers) {
            const uint32_t n = codec.DecodeBlock(restored.data(), c.data(), uint32_t(c.size()));
            // The bytes just decoded are compared at once because the next block overwrites
            // restored. The comparison lies between the two clock readings and so counts as
            // unpacking time.
            same = same && std::equal(restored.begin(), restored.begin() + n, data.begin() + at);
            at += n;
        }
        r.decompressSeconds = std::min(r.decompressSeconds, Now() - start);
        // The total is checked as well as the bytes: blocks that decode too short could match as
        // far as they go and still leave the end of the data missing.
        if (!same || at != data.size()) {
            std::fprintf(stderr, "round trip failed\n");
            std::exit(1);
        }
    }
    return r;
}

// Runs a tool through the shell, with files redirected to its input and output. std::system waits
// for the command, and the children's processor time grows only by children waited for, so the
// difference of two readings is this command's share. The paths stand in single quotes and must
// not contain one. When a command fails, the fields not yet filled stay 0.
Result RunTool(const std::string& compress, const std::string& decompress, const std::string& input,
               const std::string& packed) {
    Result r;
    double start = ChildrenNow();
    if (std::system((compress + " < '" + input + "' > '" + packed + "'").c_str()) != 0) return r;
    r.compressSeconds = ChildrenNow() - start;
    r.packed = FileSize(packed);
    start = ChildrenNow();
    if (std::system((decompress + " < '" + packed + "' > /dev/null").c_str()) != 0) return r;
    r.decompressSeconds = ChildrenNow() - start;
    return r;
}

void Print(const char* name, const Result& r, double megabytes, long long ours) {
    std::printf("  %-8s pack %7.3f s %7.2f MB/s  unpack %7.3f s %7.2f MB/s  size %10lld",
                name, r.compressSeconds, megabytes / r.compressSeconds, r.decompressSeconds,
                megabytes / r.decompressSeconds, r.packed);
    // The codec's own row passes 0 for ours and so gets no ratio. Below 1 the codec's output is
    // the smaller: 900 bytes against 1000 print 0.9000.
    if (ours > 0 && r.packed > 0) std::printf("  ours/this %.4f", double(ours) / double(r.packed));
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    BenchArguments arguments;
    if (!ReadBenchArguments(argc, argv, "repetitions", 3, "[codec-only]", &arguments)) return 2;
    const int repetitions = arguments.count;
    // Only the third argument is looked at, so codec-only takes effect when the repetitions are
    // given before it.
    const bool withTools = !(argc > 3 && std::string(argv[3]) == "codec-only");
    std::map<std::string, Bytes> kinds;
    std::map<std::string, int> fileCounts;
    for (const CorpusFile& file : ReadCorpusList(arguments.list)) {
        // Files of a kind are appended in list order, wherever they stand in the list; the map
        // then goes through the kinds in sorted order.
        kinds[file.kind].insert(kinds[file.kind].end(), file.bytes.begin(), file.bytes.end());
        ++fileCounts[file.kind];
    }
    BlockCodec codec;
    if (!codec.Allocate()) return 1;
    const std::string input = "/tmp/zrk-codec-bench.in", packed = "/tmp/zrk-codec-bench.out";
    Result totals[3];
    double totalMegabytes = 0;
    for (const auto& entry : kinds) {
        const Bytes& data = entry.second;
        const double megabytes = double(data.size()) / 1e6;
        totalMegabytes += megabytes;
        std::printf("%s: %d files, %zu bytes\n", entry.first.c_str(), fileCounts[entry.first], data.size());
        const Result ours = RunCodec(codec, data, repetitions);
        Result bzip2, xz;
        if (withTools) {
            // Both tools read this one file, which is written again for each kind. Writing it
            // costs this process time, not the children, so it stays out of the tools' figures.
            WriteWholeFile(input, data);
            bzip2 = RunTool("bzip2 -9 -c", "bzip2 -d -c", input, packed);
            xz = RunTool("xz -6 -T1 -c", "xz -d -T1 -c", input, packed);
        }
        Print("zrk", ours, megabytes, 0);
        Print("bzip2-9", bzip2, megabytes, ours.packed);
        Print("xz-6", xz, megabytes, ours.packed);
        // The same order as in totals: 0 the codec, 1 bzip2, 2 xz. Seconds and bytes are summed
        // rather than rates averaged, so a large kind weighs more in the final speed than a small
        // one.
        const Result* all[3] = {&ours, &bzip2, &xz};
        for (int i = 0; i < 3; ++i) {
            totals[i].compressSeconds += all[i]->compressSeconds;
            totals[i].decompressSeconds += all[i]->decompressSeconds;
            totals[i].packed += all[i]->packed;
        }
    }
    std::printf("all kinds: %.0f bytes\n", totalMegabytes * 1e6);
    Print("zrk", totals[0], totalMegabytes, 0);
    Print("bzip2-9", totals[1], totalMegabytes, totals[0].packed);
    Print("xz-6", totals[2], totalMegabytes, totals[0].packed);
    std::remove(input.c_str());
    std::remove(packed.c_str());
    return 0;
}
