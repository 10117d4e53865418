// The stream over an operating-system file handle: unbuffered, one system call
// per Read or Write. Relative names are resolved against the executable's
// folder (MakeFullPath), never against the current directory.
#pragma once

#include <string>

#include "platform/stream.h"

enum FileOpenMode : int {
    ModeRead = 0,             // read, open existing
    ModeWrite = 1,            // write, open existing
    ModeReadWrite = 2,        // read and write, open existing
    ModeCreate = 3,           // write, create always (truncates)
    ModeCreateReadWrite = 4,  // read and write, create always
    // write, create a new file only: fails when anything at all has the
    // name (a symbolic link there included, which is never followed)
    ModeCreateNew = 5,
};

class FileStream : public Stream {
public:
#ifdef _WIN32
    typedef void* Handle;  // HANDLE; INVALID_HANDLE_VALUE when closed
#else
    typedef int Handle;  // file descriptor; -1 when closed
#endif
    static Handle InvalidHandle();

    FileStream();
    ~FileStream() override;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    uint32_t Read(void* buffer, uint32_t count) override;
    uint32_t Write(const void* buffer, uint32_t count) override;
    int Seek(uint64_t position) override;
    int64_t Tell() override;

    virtual std::string GetName() const { return name_; }
    virtual int Reopen(int mode);
    virtual int OpenRead(const std::string& name) { return Open(name, ModeRead); }
    virtual int Open(const std::string& name, int mode);
    virtual int Close();
    virtual Handle GetHandle() const { return handle_; }
    virtual uint64_t GetSize();
    virtual void Release();

private:
    // The system's side, in the system's file like everything that calls
    // the system. OpenSystemFile opens fullPath in mode_ as handle_ and gives
    // the file's size as it opened (0 for a file the mode creates, without
    // asking); false when it cannot (the system's failure noted) or the
    // path is a folder.
    bool OpenSystemFile(const std::string& fullPath, uint64_t* size);
    // The size of the open file as the system reports it; false on an error.
    bool QuerySystemSize(uint64_t* size) const;

    std::string name_;
    Handle handle_;
    uint64_t size_ = 0;
    int mode_ = ModeRead;
};

// Whether FileStream::Open(name, ModeRead) succeeds now: the file is opened
// as that open does and closed again, learning nothing else (not its size).
// A failure is noted as Open notes it (LastFileFailure).
bool FileOpensForReading(const std::string& name);
