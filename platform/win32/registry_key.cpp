/*
 * Reads and writes the values of one registry key through the ANSI registry calls. Create supplies
 * the handle that the value methods work on, and Close gives it back and clears it. DeleteSubKey
 * stands apart: it works from the root it is given and needs no open key.
 */
#include "platform/win32/registry_key.h"

#include <vector>

int RegistryKey::Create(HKEY root, const char* subKey) {
    HKEY opened = nullptr;
    DWORD created = 0;
    LONG result = RegCreateKeyExA(root, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_ALL_ACCESS, nullptr, &opened, &created);
    // On failure the handle and disposition of an earlier Create stay as they were.
    if (result != ERROR_SUCCESS) return 0;
    key = opened;
    disposition = created;
    return 1;
}

uint32_t RegistryKey::QueryDword(const char* name, uint32_t defaultValue) {
    // Starts at 0 because a shorter value fills only the first bytes: a single stored byte 5 reads
    // as 5. A value longer than 4 bytes makes the query fail.
    uint32_t value = 0;
    DWORD size = sizeof(value);
    if (RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) !=
        ERROR_SUCCESS) {
        return defaultValue;
    }
    return value;
}

uint32_t RegistryKey::QueryDword(const char* name) { return QueryDword(name, 0); }

std::string RegistryKey::QueryString(const char* name, size_t maxLength,
                                     const std::string& defaultValue) {
    // The registry may hold a string without its terminating zero, so one byte beyond what the
    // system may fill is kept for it. A stored zero counts towards maxLength: "abc" with its zero
    // is 4 bytes and fails at a maxLength of 3.
    std::vector<char> buffer(maxLength + 1, 0);
    DWORD size = static_cast<DWORD>(maxLength);
    if (RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer.data()),
                         &size) != ERROR_SUCCESS) {
        return defaultValue;
    }
    if (size > maxLength) size = static_cast<DWORD>(maxLength);
    buffer[size] = 0;
    return std::string(buffer.data());
}

std::string RegistryKey::QueryString(const char* name, size_t maxLength) {
    return QueryString(name, maxLength, std::string());
}

size_t RegistryKey::QueryBinary(const char* name, void* buffer, size_t size) {
    // Goes in as the room in the buffer and comes back as the bytes stored. Data that does not fit
    // fails as a whole, and an empty value also gives 0.
    DWORD read = static_cast<DWORD>(size);
    if (RegQueryValueExA(key, name, nullptr, nullptr, static_cast<BYTE*>(buffer), &read) !=
        ERROR_SUCCESS) {
        return 0;
    }
    return read;
}

int RegistryKey::SetDword(const char* name, uint32_t value) {
    return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                          sizeof(value)) == ERROR_SUCCESS;
}

int RegistryKey::SetString(const char* name, const std::string& text) {
    // The size of REG_SZ data includes the terminating zero, so "abc" is written as 4 bytes.
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
}

int RegistryKey::SetBinary(const char* name, const void* data, size_t size) {
    return RegSetValueExA(key, name, 0, REG_BINARY, static_cast<const BYTE*>(data),
                          static_cast<DWORD>(size)) == ERROR_SUCCESS;
}

int RegistryKey::Close() {
    // Without an open key the result is 0, so a second Close reports 0 too.
    if (key == nullptr) return 0;
    LONG result = RegCloseKey(key);
    key = nullptr;
    return result == ERROR_SUCCESS;
}

int RegistryKey::DeleteSubKey(HKEY root, const char* subKey) {
    return RegDeleteKeyA(root, subKey) == ERROR_SUCCESS;
}

HKEY RegistryKey::GetHandle() { return key; }

DWORD RegistryKey::QueryType(const char* name) {
    DWORD type = REG_NONE;
    // With no buffer and no size the system reports just the type, however long the data is.
    if (RegQueryValueExA(key, name, nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS) {
        return REG_NONE;
    }
    return type;
}

int RegistryKey::DeleteValue(const char* name) {
    return RegDeleteValueA(key, name) == ERROR_SUCCESS;
}
