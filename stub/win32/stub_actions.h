// What the stub does around the extraction: the temporary destination, the
// actions after extraction and the clean-up of the temporary folder.
#pragma once

#include <string>

class StubWindow;

// Makes a new, empty folder in the user's temporary folder, named like a
// temporary file with the prefix "ZRK". Empty string on failure.
std::string CreateTemporaryFolder();
// Runs the shell's default action on `path` (relative to the current
// folder); the outcome is not checked.
void OpenWithShell(const std::string& path);
// Starts `commandLine` exactly as given (no application name, no shell),
// with `folder` as its working folder, and pumps the window's messages until
// the process has ended; then the window is closed. A command that cannot be
// started is not reported.
void RunCommandAndWait(const std::string& commandLine, const std::string& folder, StubWindow& window);
// Deletes `folder` with everything in it, read-only items included. Linked
// folders (reparse points) inside it are unlinked, never entered. What is
// still in use is tried again for a few seconds: a program the command
// started (a console command's console host, say) may hold a file or its
// working folder there for a moment after the command has ended.
void DeleteFolderTree(const std::string& folder);
