// The arguments the corpus benchmarks share: a corpus list (see
// bench/make_corpus.sh) and how many times to run, then each one's own.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// Reads "<corpus-list> [countName] [rest]" from the command line; prints the
// usage and returns false when the list is missing. The count is at least 1.
inline bool ReadBenchArguments(int argc, char** argv, const char* countName, int defaultCount,
                               const char* rest, const char** list, int* count) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <corpus-list> [%s]%s%s\n", argv[0], countName, *rest ? " " : "", rest);
        return false;
    }
    *list = argv[1];
    *count = argc > 2 ? std::max(1, std::atoi(argv[2])) : defaultCount;
    return true;
}
