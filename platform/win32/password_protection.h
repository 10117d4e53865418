// Protection of stored passwords with the per-user data-protection service
// (crypt32.dll). The service is looked up at run time: Windows 95, 98, Me and
// NT 4 lack it, and there no password is stored at all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// True when this system offers the per-user data protection.
bool PasswordProtectionAvailable();
// The text sealed for the current user; false when the service is missing
// or fails.
bool ProtectPassword(const std::string& text, std::vector<uint8_t>& sealed);
// The text back from sealed bytes; false when they cannot be opened.
bool UnprotectPassword(const std::vector<uint8_t>& sealed, std::string& text);
