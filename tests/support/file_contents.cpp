#include "file_contents.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

static bool WriteBytes(const std::string& path, const char* data, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    // An empty vector may give a null data pointer, so fwrite is not called for size 0.
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    // Closing comes first, so that the file is closed after a failed write too. It also flushes,
    // so a full disk may show only here.
    return std::fclose(file) == 0 && written;
}

bool WriteWholeFile(const std::string& path, const std::string& content) {
    return WriteBytes(path, content.data(), content.size());
}

bool WriteWholeFile(const std::string& path, const Bytes& content) {
    return WriteBytes(path, reinterpret_cast<const char*>(content.data()), content.size());
}

bool WriteWholeFile(const std::string& path, const uint8_t* data, size_t size) {
    return WriteBytes(path, reinterpret_cast<const char*>(data), size);
}

static void MakeFoldersAbove(const std::string& path) {
    // An error is dropped here because the write that follows then fails to open the file and
    // returns false.
    std::error_code ignored;
    const fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ignored);
}

bool WriteWholeFileMakingFolders(const std::string& path, const std::string& content) {
    MakeFoldersAbove(path);
    return WriteWholeFile(path, content);
}

bool WriteWholeFileMakingFolders(const std::string& path, const Bytes& content) {
    MakeFoldersAbove(path);
    return WriteWholeFile(path, content);
}

bool ReadWholeFile(const std::string& path, std::string* content) {
    content->clear();
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    char chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0) content->append(chunk, got);
    // fread returns 0 both at the end and on an error; only ferror, asked before the close, tells
    // them apart.
    const bool complete = std::ferror(file) == 0;
    std::fclose(file);
    return complete;
}

Bytes ReadWholeFile(const std::string& path) {
    std::string content;
    if (!ReadWholeFile(path, &content)) return Bytes();
    return Bytes(content.begin(), content.end());
}

std::string ReadWholeFileText(const std::string& path) {
    std::string content;
    return ReadWholeFile(path, &content) ? content : std::string();
}

std::vector<std::pair<std::string, Bytes>> ReadTree(const std::string& folder) {
    std::vector<std::pair<std::string, Bytes>> tree;
    std::error_code error;
    if (!fs::is_directory(folder, error)) return tree;
    for (auto it = fs::recursive_directory_iterator(folder, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (!it->is_regular_file()) continue;
        tree.emplace_back(fs::relative(it->path(), folder).generic_string(), ReadWholeFile(it->path().string()));
    }
    // Directory order is unspecified; sorting lets two trees be compared directly.
    std::sort(tree.begin(), tree.end());
    return tree;
}
