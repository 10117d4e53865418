// The settings' home in the registry of the current user, and the four
// operations that move them between the registry and the process-wide
// settings (settings/settings_state.h). Registry errors are never reported:
// a value that cannot be read takes its default, a failed write keeps the
// old stored value.
#pragma once

#include <windows.h>

#include "settings/settings_model.h"

// The product name: it names the settings key and the archive file type.
extern const char kProductName[];
// "Software\Quorim\Zirkonpack\CurrentSettings" under HKEY_CURRENT_USER.
extern const char kSettingsSubKey[];

// Registers the archive type, derives Associate, resets both default records
// and reads every value (creating the key on a first run).
void LoadSettings();
// Association, environment values, shell notification, SendTo shortcut.
void SaveEnvironmentSettings();
void SaveCompressSettings();
void SaveExtractSettings();

// The SettingsStore of one open registry key, passwords sealed for the user.
class RegistryKey;
class RegistrySettingsStore : public SettingsStore {
public:
    explicit RegistrySettingsStore(RegistryKey& key) : key_(key) {}
    uint32_t QueryDword(const char* name, uint32_t defaultValue) override;
    std::string QueryString(const char* name, size_t maxLength) override;
    std::string QueryPassword(const char* name) override;
    void SetDword(const char* name, uint32_t value) override;
    void SetString(const char* name, const std::string& text) override;
    void SetPassword(const char* name, const std::string& text) override;

private:
    RegistryKey& key_;
};
