// Extraction writes below an output folder and must never be led outside it
// by a symbolic link that already sits inside that folder.
#pragma once

#include <string>

// True when some existing component of `relative` (a native relative path)
// below `folder`, the last one included, is a symbolic link. Components are
// looked at without following links. Always false where the file system has
// no symbolic links the archiver could meet (Windows 95 to XP).
bool PathCrossesLink(const std::string& folder, const std::string& relative);
