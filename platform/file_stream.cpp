#include "platform/file_stream.h"

#include "platform/base_directory.h"

FileStream::FileStream() : handle_(InvalidHandle()) {}

FileStream::~FileStream() {
    Release();
    name_.clear();
}

int FileStream::Reopen(int mode) {
    if (name_.empty()) return 0;
    return Open(name_, mode);
}

int FileStream::Open(const std::string& name, int mode) {
    // A stream holds one file: the one it held before is closed first.
    Close();
    name_ = name;
    mode_ = mode;
    if (mode < ModeRead || mode > ModeCreateNew) return 0;
    uint64_t size = 0;
    if (!OpenSystemFile(MakeFullPath(name), &size)) return 0;
    size_ = size;
    if (size_ > 0) eof = 0;
    return 1;
}

void FileStream::Release() {
    Close();
    size_ = 0;
}

// A stream open for writing may have grown since it was opened: ask the
// system again. One open for reading keeps the size it had when opened.
uint64_t FileStream::GetSize() {
    if (mode_ != ModeRead) {
        uint64_t size = 0;
        size_ = QuerySystemSize(&size) ? size : 0;
    }
    return size_;
}
