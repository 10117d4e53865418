// An item identifier list that the shell handed over (a picked folder, a
// special folder), freed with the shell's allocator when the holder ends.
#pragma once

#include <shlobj.h>

class ShellItemList {
public:
    explicit ShellItemList(LPITEMIDLIST items = nullptr) : items_(items) {}
    ~ShellItemList() {
        IMalloc* allocator = nullptr;
        if (items_ != nullptr && SUCCEEDED(SHGetMalloc(&allocator)) && allocator != nullptr) {
            allocator->Free(items_);
            allocator->Release();
        }
    }
    ShellItemList(const ShellItemList&) = delete;
    ShellItemList& operator=(const ShellItemList&) = delete;

    LPITEMIDLIST Get() const { return items_; }
    LPITEMIDLIST* Receive() { return &items_; }  // for calls that return a list

private:
    LPITEMIDLIST items_;
};
