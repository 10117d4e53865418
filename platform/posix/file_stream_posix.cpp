// FileStream over open/read/write/lseek. The descriptor is not inherited by
// child processes (O_CLOEXEC); new files get 0666 less the umask. POSIX has no
// share modes, so the Windows "others may only read" rule has no counterpart.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

#include "platform/file_failure.h"
#include "platform/file_stream.h"

FileStream::Handle FileStream::InvalidHandle() { return -1; }

static const int kOpenFlags[] = {
    O_RDONLY,                     // ModeRead
    O_WRONLY,                     // ModeWrite
    O_RDWR,                       // ModeReadWrite
    O_WRONLY | O_CREAT | O_TRUNC, // ModeCreate
    O_RDWR | O_CREAT | O_TRUNC,   // ModeCreateReadWrite
    O_WRONLY | O_CREAT | O_EXCL,  // ModeCreateNew
};

bool FileStream::QuerySystemSize(uint64_t* size) const {
    struct stat facts;
    if (fstat(handle_, &facts) != 0) return false;
    *size = static_cast<uint64_t>(facts.st_size);
    return true;
}

bool FileStream::OpenSystemFile(const std::string& fullPath, uint64_t* size) {
    int descriptor;
    do {
        descriptor = open(fullPath.c_str(), kOpenFlags[mode_] | O_CLOEXEC, 0666);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        NoteSystemFailure(errno);
        return false;
    }
    handle_ = descriptor;
    *size = 0;
    // A file just created or cut to nothing is empty, and no folder opens
    // for writing (EISDIR).
    if ((kOpenFlags[mode_] & O_CREAT) != 0) return true;
    // A folder opens for reading on POSIX but is not a file, as on Windows.
    struct stat facts;
    if (fstat(descriptor, &facts) != 0 || S_ISDIR(facts.st_mode)) {
        close(descriptor);
        handle_ = -1;
        return false;
    }
    *size = static_cast<uint64_t>(facts.st_size);
    return true;
}

uint32_t FileStream::Read(void* buffer, uint32_t count) {
    ssize_t done;
    do {
        done = read(handle_, buffer, count);
    } while (done < 0 && errno == EINTR);
    if (done < 0) {
        NoteSystemFailure(errno);
        return 0;
    }
    if (done == 0) eof = 1;
    return static_cast<uint32_t>(done);
}

uint32_t FileStream::Write(const void* buffer, uint32_t count) {
    ssize_t done;
    do {
        done = write(handle_, buffer, count);
    } while (done < 0 && errno == EINTR);
    if (done < 0) NoteSystemFailure(errno);
    return done < 0 ? 0 : static_cast<uint32_t>(done);
}

int FileStream::Seek(uint64_t position) {
    if (position > static_cast<uint64_t>(INT64_MAX)) return 0;
    return lseek(handle_, static_cast<off_t>(position), SEEK_SET) < 0 ? 0 : 1;
}

int64_t FileStream::Tell() {
    off_t position = lseek(handle_, 0, SEEK_CUR);
    return position < 0 ? -1 : static_cast<int64_t>(position);
}

int FileStream::Close() {
    if (handle_ >= 0) close(handle_);
    handle_ = -1;
    return 1;
}
