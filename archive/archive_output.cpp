#include "archive/archive_output.h"

#include <cstdio>

#include "platform/paths.h"

std::string TemporaryNameFor(const std::string& target) {
    // The suffix keeps the archive's extension out of the temporary's name.
    for (unsigned n = 0;; ++n) {
        std::string name = target + "." + std::to_string(n) + ".partial";
        if (!PathExists(name)) return name;
    }
}

bool ReplaceWithFinished(const std::string& temporary, const std::string& target) {
    const std::string from = MakeFullPath(temporary);
    const std::string to = MakeFullPath(target);
    // POSIX replaces the target in one step. The Windows C runtime's rename
    // (MoveFile) refuses an existing target, so the old archive is first
    // moved aside and only deleted once the new one is in place; if that
    // fails, the old one is moved back.
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    if (!PathExists(target)) return false;
    const std::string aside = MakeFullPath(TemporaryNameFor(target));
    if (std::rename(to.c_str(), aside.c_str()) != 0) return false;
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        std::rename(aside.c_str(), to.c_str());
        return false;
    }
    std::remove(aside.c_str());
    return true;
}

void DiscardUnfinished(const std::string& temporary) {
    std::remove(MakeFullPath(temporary).c_str());
}
