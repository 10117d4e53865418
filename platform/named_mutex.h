// A system-wide named mutex that tells whether this process is the first to
// create a name; the application uses it to find a second instance of itself.
// Windows: CreateMutexA. POSIX: a stand-in whose Create always succeeds.
#pragma once

class NamedMutex {
public:
    NamedMutex() = default;
    ~NamedMutex() { Close(); }

    // True when this process created the mutex; false when it exists already
    // or cannot be created (both mean another instance may run). A null name
    // counts as the empty name.
    bool Create(const char* name);
    void Close();
    bool IsOpen() const { return handle_ != nullptr; }

    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

private:
    void* handle_ = nullptr;  // HANDLE; null when closed
};
