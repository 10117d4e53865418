#include "platform/file_stream.h"

FileStream::FileStream() : handle_(InvalidHandle()) {}

FileStream::~FileStream() {
    Release();
    name_.clear();
}

int FileStream::Reopen(int mode) {
    if (name_.empty()) return 0;
    return Open(name_, mode);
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
