// A new archive is written under a temporary name in its target's folder
// and put in place only when it is complete, so a failed build keeps what
// was there and leaves nothing that looks like an archive.
#pragma once

#include <string>

// A name in the same folder as `target` that does not exist yet.
std::string TemporaryNameFor(const std::string& target);
// Moves the finished `temporary` over `target`, replacing it.
bool ReplaceWithFinished(const std::string& temporary, const std::string& target);
// Deletes the unfinished `temporary`.
void DiscardUnfinished(const std::string& temporary);
