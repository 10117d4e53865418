#include "platform/no_follow.h"

// The file systems of Windows 95 to XP offer the archiver no symbolic links
// (junctions need tools the system does not ship), so nothing is crossed.
bool PathCrossesLink(const std::string&, const std::string&) { return false; }
