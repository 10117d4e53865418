// Reads the benchmark corpus list (see bench/make_corpus.sh): one
// "<kind> <path>" per line. Files that cannot be read are left out.
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "file_contents.h"

struct CorpusFile {
    std::string kind;
    std::vector<uint8_t> bytes;
};

// The listed files in list order, each with its kind.
inline std::vector<CorpusFile> ReadCorpusList(const std::string& listPath) {
    std::vector<CorpusFile> files;
    std::ifstream list(listPath);
    std::string line;
    while (std::getline(list, line)) {
        std::istringstream fields(line);
        CorpusFile file;
        std::string path;
        fields >> file.kind;
        std::getline(fields >> std::ws, path);
        std::string content;
        if (!ReadWholeFile(path, &content)) continue;
        file.bytes.assign(content.begin(), content.end());
        files.push_back(std::move(file));
    }
    return files;
}

// All listed files joined into one stream, in list order.
inline std::vector<uint8_t> ReadJoinedCorpus(const std::string& listPath) {
    std::vector<uint8_t> joined;
    for (const CorpusFile& file : ReadCorpusList(listPath)) {
        joined.insert(joined.end(), file.bytes.begin(), file.bytes.end());
    }
    return joined;
}
