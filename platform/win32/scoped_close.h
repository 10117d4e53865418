// Calls Close() on an object when the scope ends, whichever way it ends:
// for handles whose class closes explicitly (RegistryKey).
#pragma once

template <class Closable>
class ScopedClose {
public:
    explicit ScopedClose(Closable& object) : object_(object) {}
    ~ScopedClose() { object_.Close(); }
    ScopedClose(const ScopedClose&) = delete;
    ScopedClose& operator=(const ScopedClose&) = delete;

private:
    Closable& object_;
};
