// Extraction writes below an output folder and must never be led outside it
// by a symbolic link that already sits inside that folder.
#pragma once

#include <string>

// What a look along `relative` (a native relative path) below `folder`
// found, every component looked at without following links.
struct PathBelow {
    // Some existing component, the last one included, is a symbolic link,
    // or on Windows a junction or another reparse point; where Windows
    // cannot mark a link (Wine shows links to files as plain files), an
    // existing item that the system reaches elsewhere than below `folder`
    // counts as one. The rest is then not looked at.
    bool crossesLink = false;
    // `relative` has a folder part, and every component of it was seen as
    // a folder: the last component's folder exists.
    bool folderSeen = false;
    // Something is at the last component (as PathExists tells), and
    // whether that is a folder (as GetPathKind tells kPathFolder).
    bool lastExists = false;
    bool lastIsFolder = false;
};
PathBelow LookBelow(const std::string& folder, const std::string& relative);

// LookBelow(folder, relative).crossesLink.
bool PathCrossesLink(const std::string& folder, const std::string& relative);
