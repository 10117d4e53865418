// Putting a finished file in the place of another one. The archiver writes a
// new archive under a temporary name and moves it over the old one only when
// it is complete.
#pragma once

#include <functional>
#include <string>

// False when `target` is a file that must not be replaced: one this user may
// not write (POSIX: no write permission for this user; Windows: the
// read-only attribute), even where the folder's permissions would let a
// rename replace it.
bool MayReplaceFile(const std::string& target);

// Moves `finished` to `target`, replacing a file there. POSIX: one rename,
// which is atomic: `target` names the old or the new file at every moment;
// Windows NT: one MoveFileExA, looked up at run time. Windows 95, 98 and Me
// have no such call, so there an existing target is first moved to the name
// `asideName` gives (asked for only there; empty: no name is free), then
// `finished` takes its place and only then the old one is deleted; when the
// second move fails the old one is moved back. Only a regular file is ever
// replaced, and on Windows never a read-only one. False when `target` was
// not replaced; whatever was there is then where it was.
bool MoveFileOver(const std::string& finished, const std::string& target,
                  const std::function<std::string()>& asideName);
