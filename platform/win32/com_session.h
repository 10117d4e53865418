// COM for the life of one scope on the calling thread (the shell's link
// object, the folder picker). Uninitialises only what it initialised.
#pragma once

#include <objbase.h>

class ComSession {
public:
    ComSession() : result_(CoInitialize(nullptr)) {}
    ~ComSession() {
        if (SUCCEEDED(result_)) CoUninitialize();
    }
    ComSession(const ComSession&) = delete;
    ComSession& operator=(const ComSession&) = delete;

private:
    HRESULT result_;
};
