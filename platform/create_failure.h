// Why the system refused to create a file or a folder. Asked right after
// the failed call, before any other system call can change the error it
// left behind.
#pragma once

#include <string>

enum CreateFailure {
    kCreateRefused,      // anything else: no permission, a read-only medium, ...
    kCreateNameTooLong,  // the path or one of its names is longer than the system allows
    kCreateNameInvalid,  // the system takes no file of this name
    kCreateDiskFull,     // no room is left on the disk
    kCreateNameTaken,    // a new file only was asked for, and something has the name
};

// The cause of the failure just met while creating `path`; *systemError
// receives the system's own error number, for the cases it cannot name.
CreateFailure LastCreateFailure(const std::string& path, unsigned long* systemError);
