/*
 * Seals and opens passwords through the data-protection functions of crypt32.dll, found at run
 * time. Both directions fetch the functions from one shared lookup, pass the input as a size and
 * pointer, and copy the result out of memory the service allocated. The caller's output is changed
 * only after the service succeeds.
 */
#include "platform/win32/password_protection.h"

#include <windows.h>

#include "platform/win32/system_function.h"

namespace {

// The data blob of the protection service.
struct ProtectionBlob {
    // The order and types of the fields must match the system's DATA_BLOB, since the service reads
    // and fills this struct directly.
    DWORD size;
    BYTE* data;
};

typedef BOOL(WINAPI* ProtectFunction)(ProtectionBlob* in, LPCWSTR description,
                                       ProtectionBlob* entropy, void* reserved,
                                       void* prompt, DWORD flags, ProtectionBlob* out);
typedef BOOL(WINAPI* UnprotectFunction)(ProtectionBlob* in, LPWSTR* description,
                                         ProtectionBlob* entropy, void* reserved,
                                         void* prompt, DWORD flags, ProtectionBlob* out);

// Never show a prompt: the values are read and written without the user.
const DWORD kProtectUiForbidden = 0x1;

struct ProtectionService {
    ProtectFunction protect = nullptr;
    UnprotectFunction unprotect = nullptr;
};

// crypt32.dll stays loaded for the life of the process once found; the
// lookup result never changes, so a race only repeats the same lookup.
const ProtectionService& Service() {
    static ProtectionService service = [] {
        ProtectionService found;
        found.protect = SystemFunction<ProtectFunction>("crypt32.dll", "CryptProtectData");
        found.unprotect = SystemFunction<UnprotectFunction>("crypt32.dll", "CryptUnprotectData");
        // Both functions or neither: PasswordProtectionAvailable tests only protect, yet
        // UnprotectPassword relies on it before calling unprotect.
        if (found.protect == nullptr || found.unprotect == nullptr) {
            found.protect = nullptr;
            found.unprotect = nullptr;
        }
        return found;
    }();
    return service;
}

}  // namespace

bool PasswordProtectionAvailable() { return Service().protect != nullptr; }

bool ProtectPassword(const std::string& text, std::vector<uint8_t>& sealed) {
    if (!PasswordProtectionAvailable()) return false;
    ProtectionBlob in;
    in.size = static_cast<DWORD>(text.size());
    // The service declares its input pointer as non-const but does not write through it. The
    // length is explicit, so no terminating zero is sealed.
    in.data = reinterpret_cast<BYTE*>(const_cast<char*>(text.data()));
    ProtectionBlob out = {0, nullptr};
    if (!Service().protect(&in, L"", nullptr, nullptr, nullptr, kProtectUiForbidden, &out)) {
        return false;
    }
    sealed.assign(out.data, out.data + out.size);
    // The service allocates the output with LocalAlloc and leaves freeing it to the caller, so it
    // goes back through LocalFree once copied.
    LocalFree(out.data);
    return true;
}

bool UnprotectPassword(const std::vector<uint8_t>& sealed, std::string& text) {
    if (!PasswordProtectionAvailable() || sealed.empty()) return false;
    ProtectionBlob in;
    in.size = static_cast<DWORD>(sealed.size());
    in.data = const_cast<BYTE*>(sealed.data());
    ProtectionBlob out = {0, nullptr};
    if (!Service().unprotect(&in, nullptr, nullptr, nullptr, nullptr, kProtectUiForbidden,
                             &out)) {
        return false;
    }
    text.assign(reinterpret_cast<const char*>(out.data), out.size);
    // Wipes the service's copy of the plain password before the memory returns to the heap.
    // SecureZeroMemory is used because the compiler may not drop it, as it could a plain memset.
    SecureZeroMemory(out.data, out.size);
    LocalFree(out.data);
    return true;
}
