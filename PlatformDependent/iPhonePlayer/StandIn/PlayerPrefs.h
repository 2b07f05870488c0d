#pragma once
// Stand-in for the integer player preferences of the platform-services area, over the user
// defaults. Strings and floats come with that area, which replaces this file.
#include "Platform/Foundation/UserDefaults.h"

#include <string>

namespace PlayerPrefs
{
    // The stored integer, or defaultValue when the key has none.
    inline int GetInt(const std::string& key, int defaultValue = 0)
    {
        int value = defaultValue;
        UserDefaults::GetInteger(key, value);
        return value;
    }
    inline bool SetInt(const std::string& key, int value) { return UserDefaults::SetInteger(key, value); }
    // Writes the preferences to their storage.
    inline void Sync() { UserDefaults::Synchronize(); }
}
