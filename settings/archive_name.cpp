/*
 * Builds and takes apart names by cutting at the last dot or backslash. The folder goes before the
 * extension, so a dot in a folder name cannot cut the name: "C:\v1.2\notes" gives "notes", not
 * "v1".
 */
#include "settings/archive_name.h"

#include "platform/path_syntax.h"

namespace {

const char* ArchiveExtension(bool selfExtract) { return selfExtract ? ".exe" : ".ZRK"; }

std::string CutAtLastDot(const std::string& text) {
    // Without a dot the text comes back unchanged, and only the last one counts: "a.tar.gz"
    // becomes "a.tar".
    int dot = FindLastChar(text, '.');
    return dot < 0 ? text : text.substr(0, static_cast<size_t>(dot));
}

}  // namespace

std::string BuildArchiveDisplayName(const std::string& sourceName, bool keepExtension,
                                    bool selfExtract) {
    std::string name = keepExtension ? sourceName : CutAtLastDot(sourceName);
    return name + ArchiveExtension(selfExtract);
}

std::string StripFolderAndExtension(const std::string& text) {
    int separator = FindLastChar(text, '\\');
    std::string name = separator < 0 ? text : text.substr(static_cast<size_t>(separator) + 1);
    return CutAtLastDot(name);
}

std::string ReplaceArchiveExtension(const std::string& text, bool selfExtract) {
    return StripFolderAndExtension(text) + ArchiveExtension(selfExtract);
}
