// Helpers of the platform tests that make and remove folders and look at
// what is on disk with the system's own calls (so that a test does not depend
// on the code it checks to build its ground truth). Whole-file reads and
// writes are the shared ones of file_contents.h.
#pragma once

#include <string>

bool MakeFolder(const std::string& path);
bool IsFolderOnDisk(const std::string& path);
bool IsFileOnDisk(const std::string& path);
void RemoveTree(const std::string& path);
// The process's current folder, and changing it.
std::string CurrentFolder();
bool ChangeCurrentFolder(const std::string& path);
