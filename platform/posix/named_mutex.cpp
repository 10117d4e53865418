#include "platform/named_mutex.h"

// Only the Windows program looks for a second instance of itself; here the
// mutex is a stand-in that is always created. The handle is the object's own
// address, so IsOpen tells the truth.
bool NamedMutex::Create(const char*) {
    handle_ = this;
    return true;
}

void NamedMutex::Close() { handle_ = nullptr; }
