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
