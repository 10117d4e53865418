// An in-memory SettingsStore that records the order of reads and writes and
// applies the same rules as the registry store: a string longer than its
// limit reads as empty, a missing value reads as its default.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "settings/settings_model.h"

class FakeSettingsStore : public SettingsStore {
public:
    uint32_t QueryDword(const char* name, uint32_t defaultValue) override {
        reads.push_back(name);
        auto found = dwords.find(name);
        return found == dwords.end() ? defaultValue : found->second;
    }
    std::string QueryString(const char* name, size_t maxLength) override {
        reads.push_back(name);
        auto found = strings.find(name);
        if (found == strings.end() || found->second.size() + 1 > maxLength) return std::string();
        return found->second;
    }
    std::string QueryPassword(const char* name) override {
        reads.push_back(name);
        auto found = passwords.find(name);
        return found == passwords.end() ? std::string() : found->second;
    }
    void SetDword(const char* name, uint32_t value) override {
        writes.push_back(name);
        dwords[name] = value;
    }
    void SetString(const char* name, const std::string& text) override {
        writes.push_back(name);
        strings[name] = text;
    }
    void SetPassword(const char* name, const std::string& text) override {
        writes.push_back(name);
        passwords[name] = text;
    }

    std::map<std::string, uint32_t> dwords;
    std::map<std::string, std::string> strings;
    std::map<std::string, std::string> passwords;
    std::vector<std::string> reads;
    std::vector<std::string> writes;
};
