// Where the settings record is stored: named 32-bit numbers in sections, as
// the desktop's per-user application profile keeps them. The window program
// supplies the real profile; tests and batch tools use CMemoryProfile.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

class CProfile {
public:
    virtual ~CProfile() = default;
    // The stored number, or `defaultValue` when the profile has none.
    virtual int GetProfileInt(const char* section, const char* entry, int defaultValue) = 0;
    // Stores a number; false when the profile cannot be written.
    virtual bool WriteProfileInt(const char* section, const char* entry, int value) = 0;
};

// A profile held in memory; remembers the order of writes for inspection.
class CMemoryProfile : public CProfile {
public:
    int GetProfileInt(const char* section, const char* entry, int defaultValue) override {
        auto it = m_values.find({section, entry});
        return it == m_values.end() ? defaultValue : it->second;
    }
    bool WriteProfileInt(const char* section, const char* entry, int value) override {
        m_values[{section, entry}] = value;
        m_writes.emplace_back(entry);
        return true;
    }
    std::map<std::pair<std::string, std::string>, int> m_values;
    std::vector<std::string> m_writes;
};
