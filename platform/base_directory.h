// The base directory: the executable's folder, against which relative file
// names are resolved (never the current directory).
#pragma once

#include <string>

std::string GetModuleDirectory();
void InitBaseDirectory();
std::string GetBaseDirectory();
// For tests and tools that are not the executable whose folder should count.
void SetBaseDirectoryForTesting(const std::string& folder);
// A path made absolute against the base directory.
std::string MakeFullPath(const std::string& path);
