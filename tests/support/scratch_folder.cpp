#include "scratch_folder.h"

#include <atomic>
#include <filesystem>
#include <random>

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder() {
    static std::atomic<unsigned> counter(0);
    std::random_device random;
    std::error_code error;
    const fs::path base = fs::temp_directory_path(error);
    if (error) return;
    // Another test process may pick the same name (some runtimes' random
    // devices repeat across processes): creation is exclusive, so try again.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const fs::path candidate =
            base / ("zrk-test-" + std::to_string(random()) + "-" + std::to_string(counter++));
        if (fs::create_directory(candidate, error)) {
            path_ = candidate.string();
            return;
        }
        if (error) return;
    }
}

ScratchFolder::~ScratchFolder() {
    if (path_.empty()) return;
    // Read-only items (made so by a test or unpacked with their attributes)
    // must not block the clean-up.
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(path_, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        std::error_code ignored;
        if (it->is_symlink(ignored)) continue;  // a link's target is not ours to change
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(path_, error);
}

std::string ScratchFolder::At(const std::string& relative) const {
#ifdef _WIN32
    return path_ + "\\" + relative;
#else
    std::string native = relative;
    for (char& c : native) {
        if (c == '\\') c = '/';
    }
    return path_ + "/" + native;
#endif
}
