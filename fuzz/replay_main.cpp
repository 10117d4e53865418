// The main of a fuzz target in an ordinary test build: runs the target's
// LLVMFuzzerTestOneInput once on every file below the folders (or on the
// files) given on the command line, so that its seeds and every input a
// fuzzer found and that was kept stay a test. A crash or a sanitizer report
// fails the run; so does finding no input at all.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "file_contents.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fs = std::filesystem;

static void Replay(const fs::path& file, size_t* count) {
    const Bytes bytes = ReadWholeFile(file.string());
    std::printf("%s (%zu bytes)\n", file.string().c_str(), bytes.size());
    std::fflush(stdout);
    // Never a null pointer, as libFuzzer hands an empty input.
    const uint8_t empty = 0;
    LLVMFuzzerTestOneInput(bytes.empty() ? &empty : bytes.data(), bytes.size());
    ++*count;
}

int main(int argc, char** argv) {
    size_t count = 0;
    for (int i = 1; i < argc; ++i) {
        const fs::path path = argv[i];
        std::error_code error;
        if (fs::is_regular_file(path, error)) {
            Replay(path, &count);
            continue;
        }
        std::vector<fs::path> files;
        for (auto it = fs::recursive_directory_iterator(path, error);
             !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            if (it->is_regular_file(error) && it->path().filename().string()[0] != '.') files.push_back(it->path());
        }
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) Replay(file, &count);
    }
    std::printf("%zu inputs replayed\n", count);
    if (count == 0) {
        std::fprintf(stderr, "no input found\n");
        return 1;
    }
    return 0;
}
