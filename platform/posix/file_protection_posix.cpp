#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_protection.h"
#include "platform/base_directory.h"

FileProtection ReadFileProtection(const std::string& path) {
    FileProtection protection;
    struct stat facts;
    if (stat(MakeFullPath(path).c_str(), &facts) != 0 || !S_ISREG(facts.st_mode)) return protection;
    protection.known = true;
    protection.bits = facts.st_mode & 0777;
    protection.owner = facts.st_uid;
    protection.group = facts.st_gid;
    return protection;
}

void ProtectOpenReplacement(FileStream& replacement, const FileProtection& protection) {
    if (!protection.known) return;
    const int descriptor = replacement.GetHandle();
    // Owner and group first: changing them may clear permission bits.
    if (fchown(descriptor, static_cast<uid_t>(protection.owner), static_cast<gid_t>(protection.group)) != 0 &&
        fchown(descriptor, static_cast<uid_t>(-1), static_cast<gid_t>(protection.group)) != 0) {
        // Neither the owner nor the group may be set: the file stays the
        // user's, in the user's group, with the old file's bits.
    }
    if (fchmod(descriptor, static_cast<mode_t>(protection.bits)) != 0) {
        // A file system without permission bits keeps its own.
    }
}

void ProtectClosedReplacement(const std::string&, const FileProtection&) {}
