// A thin wrapper over one open registry key. Every operation reports failure
// by its result and never throws. The destructor leaves the key open: callers
// call Close.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

class RegistryKey {
public:
    RegistryKey() {}
    virtual ~RegistryKey() {}

    // Creates or opens root\subKey (no class, non-volatile, full access).
    virtual int Create(HKEY root, const char* subKey);
    // At most 4 bytes, whatever the stored type; defaultValue on any failure.
    virtual uint32_t QueryDword(const char* name, uint32_t defaultValue);
    virtual uint32_t QueryDword(const char* name);
    // At most maxLength bytes; the text up to its first zero byte, or
    // defaultValue on failure (including data longer than maxLength).
    virtual std::string QueryString(const char* name, size_t maxLength,
                                    const std::string& defaultValue);
    virtual std::string QueryString(const char* name, size_t maxLength);
    // Bytes read into buffer, 0 on failure.
    virtual size_t QueryBinary(const char* name, void* buffer, size_t size);
    virtual int SetDword(const char* name, uint32_t value);
    virtual int SetString(const char* name, const std::string& text);
    virtual int SetBinary(const char* name, const void* data, size_t size);
    virtual int Close();
    virtual int DeleteSubKey(HKEY root, const char* subKey);
    virtual HKEY GetHandle();

    // The stored type of a value, or REG_NONE when it cannot be read.
    DWORD QueryType(const char* name);
    // Removes one value of this key; 1 or 0.
    int DeleteValue(const char* name);

    // The disposition the system reported for the last Create.
    DWORD disposition = 0;

private:
    HKEY key = nullptr;
};
