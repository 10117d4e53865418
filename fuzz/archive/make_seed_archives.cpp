// Writes the archive fuzzers' seed corpus into the folder given on the
// command line: a small tree at every level, with and without the key the
// fuzz target tries first ("fuzz"), and a tree whose first file takes two
// blocks, per file and solid. The trees are made in a work folder beside it.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "archive/archive_engine.h"
#include "archive/engine_setup.h"
#include "crypto/key_kind.h"
#include "file_contents.h"

namespace fs = std::filesystem;

namespace {

// The key the fuzz target opens archives with before the empty one.
const char kSeedKey[] = "fuzz";

struct Seed {
    const char* name;
    const char* tree;  // folder below the work folder that is packed
    int level;
    bool keyed;
};

const Seed kSeeds[] = {
    {"l0.zrk", "s", 0, false},     {"l1.zrk", "s", 1, false}, {"l2.zrk", "s", 2, false},
    {"p1.zrk", "s", 1, true},      {"p2.zrk", "s", 2, true},  {"m1.zrk", "m", 1, true},
    {"m2.zrk", "m", 2, true},      {"m2plain.zrk", "m", 2, false},
};

// "s": a file, an empty folder and a file in a sub-folder. "m": a file one
// block and a little long (runs, so the seed stays small) and a tiny one.
bool MakeTrees(const fs::path& work) {
    std::error_code error;
    fs::create_directories(work / "s" / "e", error);
    fs::create_directories(work / "s" / "sub", error);
    fs::create_directories(work / "m", error);
    std::string runs;
    for (size_t i = 0; runs.size() < (1u << 20) + 25; ++i) runs.append(4096, static_cast<char>('a' + i % 23));
    runs.resize((1u << 20) + 25);
    return !error && WriteWholeFile((work / "s" / "a.txt").string(), "archive fuzz seed\n") &&
           WriteWholeFile((work / "s" / "sub" / "b.c").string(), "int main() { return 0; }\n") &&
           WriteWholeFile((work / "m" / "runs.bin").string(), runs) &&
           WriteWholeFile((work / "m" / "tiny.txt").string(), "tiny\n");
}

bool BuildSeed(const Seed& seed, const fs::path& work, const fs::path& output) {
    ArchiveEngine engine;
    EngineOptions options;
    if (!engine.AllocateBuffers()) return false;
    SetEngineLevel(options, seed.level);
    if (seed.keyed) SetEngineKey(options, kCryptoPassword, kSeedKey, "");
    options.archivePath = (output / seed.name).string();
    options.sources.push_back((work / seed.tree).string());
    engine.SetOptions(options);
    return engine.Build();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s SEED-FOLDER\n", argv[0]);
        return 2;
    }
    const fs::path output = argv[1];
    const fs::path work = output.string() + ".work";
    std::error_code error;
    fs::remove_all(work, error);
    fs::create_directories(output, error);
    bool ok = MakeTrees(work);
    for (const Seed& seed : kSeeds) {
        if (!ok) break;
        ok = BuildSeed(seed, work, output);
        if (!ok) std::fprintf(stderr, "could not write the seed %s\n", seed.name);
    }
    fs::remove_all(work, error);
    return ok ? 0 : 1;
}
