// Extraction writes below an output folder and must never be led outside it
// by a symbolic link that already sits inside that folder.
#pragma once

#include <string>

// True when some existing component of `relative` (a native relative path)
// below `folder`, the last one included, is a symbolic link, or on Windows a
// junction or another reparse point. Components are looked at without
// following links; where Windows cannot mark a link (Wine shows links to
// files as plain files), an existing item that the system reaches elsewhere
// than below `folder` counts as crossing one.
bool PathCrossesLink(const std::string& folder, const std::string& relative);
