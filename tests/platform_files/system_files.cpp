/*
 * Gives the tests one set of file and folder helpers with a Windows and a POSIX body, chosen at
 * compile time. Most report success as a bool, but RemoveTree ignores failures and CurrentFolder
 * returns an empty string.
 */
#include "system_files.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdio>

#ifdef _WIN32

bool MakeFolder(const std::string& path) { return CreateDirectoryA(path.c_str(), nullptr) != 0; }

bool IsFolderOnDisk(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFileOnDisk(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void RemoveTree(const std::string& path) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((path + "\\*.*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            // Following these two entries would recurse into the same folder or its parent. In a
            // do-while loop continue still evaluates the condition, so the search moves on.
            if (name == "." || name == "..") continue;
            std::string child = path + "\\" + name;
            // DeleteFileA refuses read-only files, so the attributes are reset first.
            SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(child);
            } else {
                DeleteFileA(child.c_str());
            }
        } while (FindNextFileA(search, &found));
        // The search handle must be closed before the folder is removed, as an open one keeps it
        // in use.
        FindClose(search);
    }
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryA(path.c_str());
}

std::string CurrentFolder() {
    char folder[MAX_PATH];
    // If the buffer is too small, the call returns the size needed, which is not below
    // sizeof(folder); failure returns 0. Both give an empty string.
    DWORD length = GetCurrentDirectoryA(sizeof(folder), folder);
    return std::string(folder, length < sizeof(folder) ? length : 0);
}

bool ChangeCurrentFolder(const std::string& path) { return SetCurrentDirectoryA(path.c_str()) != 0; }

#else

bool MakeFolder(const std::string& path) { return mkdir(path.c_str(), 0777) == 0; }

bool IsFolderOnDisk(const std::string& path) {
    struct stat facts;
    // lstat does not follow links, so a symbolic link counts as neither folder nor file.
    return lstat(path.c_str(), &facts) == 0 && S_ISDIR(facts.st_mode);
}

bool IsFileOnDisk(const std::string& path) {
    struct stat facts;
    return lstat(path.c_str(), &facts) == 0 && S_ISREG(facts.st_mode);
}

static int RemoveOne(const char* path, const struct stat*, int, struct FTW*) {
    std::remove(path);
    // A nonzero result would stop the walk, so an entry that cannot be removed does not keep the
    // rest.
    return 0;
}

void RemoveTree(const std::string& path) {
    // FTW_DEPTH visits the contents before their folder, which must be empty to be removed.
    // FTW_PHYS keeps the walk from following links out of the tree.
    if (!path.empty()) nftw(path.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS);
}

std::string CurrentFolder() {
    char folder[4096];
    return getcwd(folder, sizeof(folder)) ? folder : "";
}

bool ChangeCurrentFolder(const std::string& path) { return chdir(path.c_str()) == 0; }

#endif
