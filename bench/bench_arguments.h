// The arguments the corpus benchmarks share: a corpus list (see
// bench/make_corpus.sh) and how many times to run, then each one's own.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>

struct BenchArguments {
    const char* list = nullptr;
    int count = 1;  // repetitions or rounds, at least 1
};

// Reads "<corpus-list> [countName] [rest]" from the command line; prints the
// usage and returns false when the list is missing.
inline bool ReadBenchArguments(int argc, char** argv, const char* countName, int defaultCount,
                               const char* rest, BenchArguments* arguments) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <corpus-list> [%s]%s%s\n", argv[0], countName, *rest ? " " : "", rest);
        return false;
    }
    arguments->list = argv[1];
    arguments->count = argc > 2 ? std::max(1, std::atoi(argv[2])) : defaultCount;
    return true;
}
