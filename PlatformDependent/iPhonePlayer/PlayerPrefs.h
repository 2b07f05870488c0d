#pragma once
// The player's preferences over the platform's user defaults (Platform/Foundation): texts that
// scripts write and read, integers that the engine reads, by key. Nothing of the format is the
// engine's own: values other code of the application stored under the same keys are read too.
// Every key is mapped first (KeyToNSString): "@" reads as "_". Main thread.
#include <string>

namespace PlayerPrefs
{
    // The key as the store names it: every "@" replaced by "_".
    std::string KeyToNSString(const std::string& key);

    // The stored text; defaultValue when the key holds none (missing, or a number).
    std::string GetString(const std::string& key, const std::string& defaultValue);
    // The same, as a found flag: false (value untouched) when the key holds no text.
    bool GetStoredString(const std::string& key, std::string& value);
    // The stored integer number (encodings "cCiIsSlLqQ", a boolean as 0 or 1, wider values cut to
    // 32 bits); defaultValue for a missing key, a text, a float or a double.
    int GetInt(const std::string& key, int defaultValue = 0);
    // Stores the text; the store takes any key, so this is always true.
    bool SetString(const std::string& key, const std::string& value);
    void DeleteKey(const std::string& key);
    // Removes every key of the store, one at a time, in the order of its key list.
    void DeleteAll();
    // Writes the changes to disk now (a failure is logged).
    void Sync();

    // The file the preferences live in: "Preferences/MirelPlayerPrefs" in the application's
    // library folder (made when missing, with every missing folder above it: a fresh home has
    // no data folder yet). A file that cannot be read or is damaged is reported and read as empty.
    void OpenStorage();
}
