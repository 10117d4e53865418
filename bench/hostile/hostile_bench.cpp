// Time and peak memory of `zrk t` (and `zrk l`) on hostile archives, beside
// an intact archive of the same size. Writes the archives to a temporary
// folder, runs zrk on each as a child process and reads its resource use.
//   hostile_bench [ZRK] [-j N]
#include <fcntl.h>
#include <spawn.h>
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

#include "file_contents.h"
#include "hostile_archives.h"

namespace {

struct Run {
    std::string label;
    std::string command;  // "t" or "l"
    std::string file;
    std::string key;
};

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
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    // Spawned, not forked: a forked child would count this program's
    // memory in its peak until it runs zrk.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::printf("%-34s cannot run %s\n", run.label.c_str(), argv[0]);
        return;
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

// The runs, each with the shape of its archive.
struct Planned {
    Run run;
    bool bomb = false;
    SolidArchiveShape solid;
};

std::vector<Planned>& Plans() {
    static std::vector<Planned> plans;
    return plans;
}

std::vector<Run> PlannedRuns(const std::string& dir) {
    const char* const kKey = "bench key";
    for (bool keyed : {false, true}) {
        Planned intact;
        intact.solid.encrypt = keyed;
        intact.solid.key = keyed ? kKey : "";
        const std::string suffix = keyed ? ", key" : "";
        intact.run = Run{"intact, 14 blocks" + suffix, "t", dir + (keyed ? "/intact-key.zrk" : "/intact.zrk"),
                         intact.solid.key};
        Plans().push_back(intact);
        for (uint64_t n : {32ull << 10, 512ull << 10, 4ull << 20}) {
            Planned damaged = intact;
            damaged.solid.damageFirstTag = true;
            damaged.solid.candidateBytes = n;
            damaged.run.label = "tags " + std::to_string(n >> 10) + " KiB" + suffix;
            damaged.run.file = dir + "/tags-" + std::to_string(n >> 10) + (keyed ? "k-key" : "k") + ".zrk";
            Plans().push_back(damaged);
        }
    }
    for (const char* command : {"l", "t"}) {
        Planned bomb;
        bomb.bomb = true;
        bomb.run = Run{"directory bomb, 3000 blocks", command, dir + "/bomb.zrk", ""};
        Plans().push_back(bomb);
    }
    std::vector<Run> runs;
    for (const Planned& plan : Plans()) runs.push_back(plan.run);
    return runs;
}

bool WriteArchives() {
    for (const Planned& plan : Plans()) {
        const Bytes bytes = plan.bomb ? MakeDirectoryBomb(DirectoryBombShape()) : MakeSolidArchive(plan.solid).bytes;
        if (!WriteWholeFile(plan.run.file, bytes)) return false;
    }
    return true;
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
    // The archives are written by a child of their own, so that this
    // program stays small: the kernel counts a parent's peak into what a
    // child it started reports as its own.
    std::vector<Run> runs = PlannedRuns(dir);
    const pid_t writer = fork();
    if (writer == 0) _exit(WriteArchives() ? 0 : 1);
    int written = 1;
    waitpid(writer, &written, 0);
    if (!WIFEXITED(written) || WEXITSTATUS(written) != 0) {
        std::fprintf(stderr, "could not write the archives in %s\n", dir.c_str());
        return 1;
    }
    std::printf("zrk: %s, -j %s\n", zrk.c_str(), jobs.c_str());
    for (const Run& run : runs) Measure(zrk, jobs, run);
    for (const Run& run : runs) std::remove(run.file.c_str());
    rmdir(dir.c_str());
    return 0;
}
