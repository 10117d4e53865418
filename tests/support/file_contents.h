// Whole-file reads and writes for tests, and the contents of a folder tree.
// They use the C and C++ libraries alone (narrow names: the ANSI code page on
// Windows, bytes on POSIX), so that a test of the platform layer does not
// build its ground truth with the code it checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "test_content.h"

// Creates or truncates the file and writes `content`; false when the file
// cannot be made or not all of it was written.
bool WriteWholeFile(const std::string& path, const std::string& content);
bool WriteWholeFile(const std::string& path, const Bytes& content);
bool WriteWholeFile(const std::string& path, const uint8_t* data, size_t size);
// The same after making the folders above `path`.
bool WriteWholeFileMakingFolders(const std::string& path, const std::string& content);
bool WriteWholeFileMakingFolders(const std::string& path, const Bytes& content);

// The whole content; false when the file cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string* content);
// The whole content; empty when the file cannot be read.
Bytes ReadWholeFile(const std::string& path);
std::string ReadWholeFileText(const std::string& path);

// Every regular file below `folder` with its content, by relative name with
// "/" between folders, sorted; empty when the folder does not exist.
std::vector<std::pair<std::string, Bytes>> ReadTree(const std::string& folder);
