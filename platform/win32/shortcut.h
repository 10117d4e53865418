// A shell link (.lnk) file made through the shell's link object over COM.
#pragma once

#include <string>

// 1 when the link file was saved, 0 otherwise. Empty arguments and working
// folder are left unset.
int CreateShortcut(const std::string& linkPath, const std::string& targetPath,
                   const std::string& arguments, const std::string& workingFolder,
                   int showCommand);
