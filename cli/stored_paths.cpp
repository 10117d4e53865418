/*
 * Turns typed paths and patterns into the form names have in an archive: split into parts, dot
 * parts dropped or resolved, the rest joined again. StoredFolderOfInput gives the folder for each
 * packed input, and PatternAsStored later needs those results, as PackedInput, to map an absolute
 * pattern onto a stored name. The work is on text alone, so ".." takes away the part typed before
 * it even where that part is a link on disk.
 */
#include "cli/stored_paths.h"

#include "platform/path_syntax.h"
#include "platform/paths.h"

static bool IsSeparatorByte(char c) { return c == '/' || (kPathSeparator == '\\' && c == '\\'); }

std::vector<std::string> PathParts(const std::string& path) {
    const bool doubleByte = kPathSeparator == '\\';
    std::vector<std::string> parts;
    std::string part;
    for (size_t i = 0; i < path.size(); ++i) {
        const uint8_t c = static_cast<uint8_t>(path[i]);
        // In a double-byte code page the second byte of a character can have the value of a
        // backslash; taking both bytes together keeps it from splitting a name.
        if (doubleByte && IsLeadByte(c) && i + 1 < path.size() && IsTrailByte(static_cast<uint8_t>(path[i + 1]))) {
            part += path.substr(i, 2);
            ++i;
        } else if (IsSeparatorByte(path[i])) {
            parts.push_back(part);
            part.clear();
        } else {
            part += path[i];
        }
    }
    // Pushed even when empty, so the result holds at least one part: "a//b/" gives "a", "", "b"
    // and "".
    parts.push_back(part);
    return parts;
}

bool IsAbsoluteInput(const std::string& typed) {
    if (typed.empty()) return false;
    if (kPathSeparator == '\\') {
        return typed[0] == '\\' || typed[0] == '/' || FindLastChar(typed, ':') >= 0;
    }
    return typed[0] == '/';
}

// The parts of a relative path once "" and "." parts are gone and each ".."
// has taken away the part before it (or, with none before it, itself).
static std::vector<std::string> CleanParts(const std::string& typed) {
    std::vector<std::string> cleaned;
    for (const std::string& part : PathParts(typed)) {
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // "../../a/../b" gives "b": the first two find nothing to take away, the third removes
            // "a".
            if (!cleaned.empty()) cleaned.pop_back();
            continue;
        }
        cleaned.push_back(part);
    }
    return cleaned;
}

static std::string Joined(const std::vector<std::string>& parts, size_t count, char separator) {
    std::string joined;
    for (size_t i = 0; i < count && i < parts.size(); ++i) {
        if (i > 0) joined += separator;
        joined += parts[i];
    }
    return joined;
}

bool StoredFolderOfInput(const std::string& typed, std::string* folder, std::string* why) {
    folder->clear();
    if (IsAbsoluteInput(typed)) return true;
    const std::vector<std::string> typedParts = PathParts(typed);
    const std::vector<std::string> cleaned = CleanParts(typed);
    // The walk names a folder's items by their own names for "dir/." and
    // "dir/..", and by the last part and below otherwise.
    std::string last;
    // Empty parts are passed over, so "src/lib/" ends in "lib" just as "src/lib" does.
    for (const std::string& part : typedParts) {
        if (!part.empty()) last = part;
    }
    const bool contents = last == "." || last == "..";
    // "src/a.txt" keeps 1 of its 2 parts, folder "src"; "src/." is cleaned to 1 part and keeps it,
    // again "src"; "a.txt" keeps none.
    const size_t kept = contents ? cleaned.size() : (cleaned.empty() ? 0 : cleaned.size() - 1);
    for (size_t i = 0; i < kept; ++i) {
        if (cleaned[i].find('\\') != std::string::npos) {
            *why = "the folder '" + cleaned[i] + "' holds a backslash, which the archive reads as a folder separator";
            return false;
        }
    }
    *folder = Joined(cleaned, kept, '\\');
    return true;
}

std::string WithoutLeadingDotParts(const std::string& pattern) {
    std::string rest = pattern;
    // ".//./src" becomes "src". "../x" is left alone, its second byte being no separator, and so
    // is a bare "./", by the size test.
    while (rest.size() > 2 && rest[0] == '.' && IsSeparatorByte(rest[1])) {
        size_t at = 1;
        while (at < rest.size() && IsSeparatorByte(rest[at])) ++at;
        rest = rest.substr(at);
    }
    return rest;
}

// `path` below `folder` (both absolute): the part below it, or false.
static bool Below(const std::string& path, const std::string& folder, std::string* rest) {
    const std::vector<std::string> pathParts = PathParts(path);
    const std::vector<std::string> folderParts = PathParts(folder);
    std::vector<std::string> a, b;
    for (const std::string& p : pathParts) {
        if (!p.empty() && p != ".") a.push_back(p);
    }
    for (const std::string& p : folderParts) {
        if (!p.empty() && p != ".") b.push_back(p);
    }
    // A path equal to the folder is not below it, so a true result comes with a rest that is not
    // empty. Comparing whole parts also keeps "/home/me2" from passing as below "/home/me".
    if (a.size() <= b.size()) return false;
    for (size_t i = 0; i < b.size(); ++i) {
        if (a[i] != b[i]) return false;
    }
    rest->clear();
    for (size_t i = b.size(); i < a.size(); ++i) {
        if (!rest->empty()) *rest += kPathSeparator;
        *rest += a[i];
    }
    return true;
}

// The folder whose items an input's walk names start below: its parent,
// or itself for "dir/." and "dir/..".
static std::string WalkBase(const std::string& diskPath) {
    const std::vector<std::string> parts = PathParts(diskPath);
    std::string base = diskPath;
    while (base.size() > 1 && IsSeparatorByte(base.back())) base.pop_back();
    const std::string& last = parts.empty() ? base : parts.back();
    if (last == "." || last == "..") return base;
    const int separator = FindLastChar(base, kPathSeparator);
    // For "/photos" the separator is at 0, and the base is the root "/" instead of an empty
    // string.
    return separator <= 0 ? base.substr(0, 1) : base.substr(0, static_cast<size_t>(separator));
}

std::string PatternAsStored(const std::string& pattern, const std::string& currentFolder,
                            const std::vector<PackedInput>& inputs) {
    if (!IsAbsoluteInput(pattern)) {
        const std::vector<std::string> cleaned = CleanParts(WithoutLeadingDotParts(pattern));
        // Only a path-like pattern is cleaned; "*" and "**" stay as typed.
        return cleaned.empty() ? pattern : Joined(cleaned, cleaned.size(), kPathSeparator);
    }
    std::string rest;
    for (const PackedInput& input : inputs) {
        // The first input that fits decides. With /home/me/work/src packed under the folder
        // "work", the walk base is /home/me/work, so /home/me/work/src/tmp leaves "src/tmp" and
        // becomes "work/src/tmp".
        if (!Below(pattern, WalkBase(input.diskPath), &rest)) continue;
        if (input.storedFolder.empty()) return rest;
        std::string folder = input.storedFolder;
        for (char& c : folder) {
            if (c == '\\') c = kPathSeparator;
        }
        return folder + kPathSeparator + rest;
    }
    if (Below(pattern, currentFolder, &rest)) return rest;
    return pattern;
}
