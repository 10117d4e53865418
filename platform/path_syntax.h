// The pure string rules of the two path forms, kept apart from the process's
// base directory so that both can be checked on any build: Windows paths with
// "\" and drive colons, POSIX paths with "/". JoinPath and MakeFullPath pick
// the native form.
#pragma once

#include <string>

// folder + "\" + name, without a second separator when the folder is empty
// or already ends in "\" or ":".
std::string JoinWindowsPath(const std::string& folder, const std::string& name);
// Network paths ("\\...") and paths holding a colon stay as they are; "\x"
// takes the drive of the base folder; anything else is joined to the base.
std::string MakeWindowsFullPath(const std::string& path, const std::string& baseFolder);

// folder + "/" + name, without a second "/" when the folder is empty or
// already ends in "/".
std::string JoinPosixPath(const std::string& folder, const std::string& name);
// Paths beginning with "/" stay as they are; anything else is joined to the
// base folder.
std::string MakePosixFullPath(const std::string& path, const std::string& baseFolder);
