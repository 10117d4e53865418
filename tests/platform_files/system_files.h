// Helpers of the platform tests that make, read and remove files and
// folders with the system's own calls (so that a test does not depend on the
// code it checks to build its ground truth).
#pragma once

#include <string>

bool MakeFolder(const std::string& path);
bool WriteWholeFile(const std::string& path, const std::string& content);
// The whole content, or false when the file cannot be read.
bool ReadWholeFile(const std::string& path, std::string* content);
bool IsFolderOnDisk(const std::string& path);
bool IsFileOnDisk(const std::string& path);
void RemoveTree(const std::string& path);
// The process's current folder, and changing it.
std::string CurrentFolder();
bool ChangeCurrentFolder(const std::string& path);
