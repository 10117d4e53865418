// A fresh folder for one test, removed with everything in it afterwards.
// It is made and removed with the C++ library alone, so that a test of the
// platform layer does not build its ground truth with the code it checks.
#pragma once

#include <string>

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Absolute native path of the folder (no trailing separator); empty when
    // no folder could be made.
    const std::string& Path() const { return path_; }
    // Path(), the native separator and `relative`, in which "\" separates
    // folders as in stored names (native ones work too). On POSIX every "\"
    // becomes "/": names are UTF-8 there, where a 0x5C byte is always a
    // backslash. On Windows `relative` is kept as it is, because 0x5C may be
    // the second byte of a double-byte character in the ANSI code page.
    std::string At(const std::string& relative) const;

private:
    std::string path_;
};
