// Time and peak memory of `zrk t` (and `zrk l`) on hostile archives, beside
// an intact archive of the same size. Writes the archives to a temporary
// folder, runs zrk on each as a child process and reads its resource use.
//   hostile_bench [ZRK] [-j N]
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "hostile_archives.h"

namespace {

struct Run {
    std::string label;
    std::string command;  // "t" or "l"
    std::string file;
    std::string key;
};

bool WriteFile(const std::string& path, const Bytes& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

long FileSize(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return -1;
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fclose(file);
    return size;
}

// Runs zrk with its output thrown away; the exit status, wall time and
// peak resident memory of the child.
void Measure(const std::string& zrk, const std::string& jobs, const Run& run) {
    std::vector<std::string> args = {zrk, run.command};
    if (run.command == "t") {
        args.push_back("-j");
        args.push_back(jobs);
    }
    if (!run.key.empty()) args.push_back("-p" + run.key);
    args.push_back(run.file);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        if (freopen("/dev/null", "w", stdout) == nullptr || freopen("/dev/null", "w", stderr) == nullptr) _exit(127);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage;
    std::memset(&usage, 0, sizeof usage);
    wait4(child, &status, 0, &usage);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::printf("%-34s zrk %s  %10ld bytes  %8.2f s  %9.1f MiB peak  exit %d\n", run.label.c_str(),
                run.command.c_str(), FileSize(run.file), seconds, usage.ru_maxrss / 1024.0, code);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    std::string zrk = ZRK_PROGRAM;
    std::string jobs = "1";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-j") == 0 && i + 1 < argc) jobs = argv[++i];
        else zrk = argv[i];
    }
    char folderTemplate[] = "/tmp/zrk-hostile-bench.XXXXXX";
    const char* folder = mkdtemp(folderTemplate);
    if (folder == nullptr) return 1;
    const std::string dir = folder;
    std::vector<Run> runs;
    const char* const kKey = "bench key";
    for (bool keyed : {false, true}) {
        SolidArchiveShape intact;
        intact.encrypt = keyed;
        intact.key = keyed ? kKey : "";
        const std::string suffix = keyed ? ", key" : "";
        const std::string file = dir + (keyed ? "/intact-key.zrk" : "/intact.zrk");
        if (!WriteFile(file, MakeSolidArchive(intact).bytes)) return 1;
        runs.push_back(Run{"intact, 14 blocks" + suffix, "t", file, intact.key});
        for (uint64_t n : {32ull << 10, 512ull << 10, 4ull << 20}) {
            SolidArchiveShape damaged = intact;
            damaged.damageFirstTag = true;
            damaged.candidateBytes = n;
            const std::string name = dir + "/tags-" + std::to_string(n >> 10) + (keyed ? "k-key" : "k") + ".zrk";
            if (!WriteFile(name, MakeSolidArchive(damaged).bytes)) return 1;
            runs.push_back(Run{"tags " + std::to_string(n >> 10) + " KiB" + suffix, "t", name, damaged.key});
        }
    }
    const std::string bomb = dir + "/bomb.zrk";
    if (!WriteFile(bomb, MakeDirectoryBomb(DirectoryBombShape()))) return 1;
    runs.push_back(Run{"directory bomb, 3000 blocks", "l", bomb, ""});
    runs.push_back(Run{"directory bomb, 3000 blocks", "t", bomb, ""});
    std::printf("zrk: %s, -j %s\n", zrk.c_str(), jobs.c_str());
    for (const Run& run : runs) Measure(zrk, jobs, run);
    for (const Run& run : runs) std::remove(run.file.c_str());
    rmdir(dir.c_str());
    return 0;
}
