#include "settings/win32/settings_registry.h"

#include <vector>

#include "platform/win32/scoped_close.h"
#include "settings/settings_state.h"
#include "platform/win32/password_protection.h"
#include "platform/win32/registry_key.h"
#include "settings/win32/shell_integration.h"

const char kProductName[] = "Zirkonpack";
const char kSettingsSubKey[] = "Software\\Quorim\\Zirkonpack\\CurrentSettings";

namespace {

// A sealed password of the longest accepted text stays well below this.
const size_t kSealedPasswordLimit = 16384;

// use(store) on the settings key, opened (or created on a first run) for
// it; not called when the key cannot be opened.
template <typename Use>
void WithSettingsStore(Use use) {
    RegistryKey key;
    if (!key.Create(HKEY_CURRENT_USER, kSettingsSubKey)) return;
    ScopedClose<RegistryKey> closer(key);
    RegistrySettingsStore store(key);
    use(store);
}

JobRequest CopyUnderSettingsLock(const JobRequest& stored) {
    LockGuard guard(SettingsLock());
    return stored;
}

}  // namespace

uint32_t RegistrySettingsStore::QueryDword(const char* name, uint32_t defaultValue) {
    return key_.QueryDword(name, defaultValue);
}

std::string RegistrySettingsStore::QueryString(const char* name, size_t maxLength) {
    return key_.QueryString(name, maxLength);
}

std::string RegistrySettingsStore::QueryPassword(const char* name) {
    // The stored type decides the reading: text is taken as it stands, binary data is unsealed,
    // and another type gives an empty password.
    DWORD type = key_.QueryType(name);
    if (type == REG_SZ) {
        // Written by hand or by an older version: taken as the text itself.
        return key_.QueryString(name, kPasswordLimit);
    }
    if (type != REG_BINARY) return std::string();
    std::vector<uint8_t> sealed(kSealedPasswordLimit);
    size_t size = key_.QueryBinary(name, sealed.data(), sealed.size());
    // Cut to the bytes really read, because UnprotectPassword receives the whole vector.
    sealed.resize(size);
    std::string text;
    if (!UnprotectPassword(sealed, text)) return std::string();
    size_t zero = text.find('\0');
    // The text ends at the first zero byte: "abc", a zero and "xyz" give "abc".
    if (zero != std::string::npos) text.resize(zero);
    // The limit counts the terminating zero. A longer text is dropped rather than shortened, since
    // a shortened password would be a different one.
    if (text.size() + 1 > kPasswordLimit) return std::string();
    return text;
}

void RegistrySettingsStore::SetDword(const char* name, uint32_t value) {
    key_.SetDword(name, value);
}

void RegistrySettingsStore::SetString(const char* name, const std::string& text) {
    key_.SetString(name, text);
}

// Sealed bytes are stored as binary, which is how QueryPassword tells them from plain text.
void RegistrySettingsStore::SetPassword(const char* name, const std::string& text) {
    std::vector<uint8_t> sealed;
    if (ProtectPassword(text, sealed)) {
        key_.SetBinary(name, sealed.data(), sealed.size());
    } else {
        // Without the protection service nothing is kept, not even an older
        // value, so a stale password never comes back.
        key_.DeleteValue(name);
    }
}

void LoadSettings() {
    int associate = RegisterArchiveType();
    // Without a readable key every environment value stays 0.
    EnvironmentSettings environment;
    environment.Associate = associate;
    JobRequest compress;
    JobRequest extract;
    {
        LockGuard guard(SettingsLock());
        compress = TheCompressSettings();
        extract = TheExtractSettings();
    }
    ResetSettingsRecords(compress, extract);

    WithSettingsStore(
        [&](SettingsStore& store) { ReadStoredSettings(store, environment, compress, extract); });

    LockGuard guard(SettingsLock());
    TheEnvironmentSettings() = environment;
    TheCompressSettings() = compress;
    TheExtractSettings() = extract;
}

void SaveEnvironmentSettings() {
    EnvironmentSettings environment;
    {
        LockGuard guard(SettingsLock());
        environment = TheEnvironmentSettings();
    }
    UpdateArchiveAssociation(environment.Associate != 0);
    WithSettingsStore([&environment](SettingsStore& store) { WriteEnvironmentValues(store, environment); });
    NotifyAssociationChanged();
    UpdateSendToShortcut(environment.SendTo != 0);
}

void SaveCompressSettings() {
    const JobRequest compress = CopyUnderSettingsLock(TheCompressSettings());
    WithSettingsStore([&compress](SettingsStore& store) { WriteCompressValues(store, compress); });
}

void SaveExtractSettings() {
    const JobRequest extract = CopyUnderSettingsLock(TheExtractSettings());
    WithSettingsStore([&extract](SettingsStore& store) { WriteExtractValues(store, extract); });
}
