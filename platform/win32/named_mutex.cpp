/*
 * Holds a named mutex only if this call was the one that created it.
 */
#include "platform/named_mutex.h"

#include <windows.h>

bool NamedMutex::Create(const char* name) {
    Close();
    HANDLE mutex = CreateMutexA(nullptr, FALSE, name != nullptr ? name : "");
    // CreateMutexA also returns a valid handle for an existing name; only the last error shows the
    // difference.
    if (mutex != nullptr && GetLastError() != ERROR_ALREADY_EXISTS) {
        handle_ = mutex;
        return true;
    }
    if (mutex != nullptr) CloseHandle(mutex);
    return false;
}

void NamedMutex::Close() {
    if (handle_ != nullptr) CloseHandle(static_cast<HANDLE>(handle_));
    handle_ = nullptr;
}
