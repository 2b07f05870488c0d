#pragma once
// Stand-in for the player preferences of the platform-services area, over the user defaults
// (integers and texts; floats come with that area, which replaces this file).
#include "Platform/Foundation/ApplicationFolders.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Runtime/Utilities/Logging.h"

#include <sys/stat.h>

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
    // The stored text, or defaultValue when the key holds none.
    inline std::string GetString(const std::string& key, const std::string& defaultValue)
    {
        std::string value = defaultValue;
        UserDefaults::GetString(key, value);
        return value;
    }
    inline bool SetString(const std::string& key, const std::string& value) { return UserDefaults::SetString(key, value); }
    inline void DeleteKey(const std::string& key) { UserDefaults::Remove(key); }
    inline void DeleteAll() { UserDefaults::RemoveAll(); }
    // Writes the preferences to their storage.
    inline void Sync() { UserDefaults::Synchronize(); }

    // The file the preferences live in: "Preferences/MirelPlayerPrefs" in the application's
    // library folder (made when missing, with every missing folder above it: a fresh home has
    // no data folder yet, and without it the preferences would never reach the disk). A corrupt
    // file is reported and read as empty.
    inline void OpenStorage()
    {
        const std::string folder = GetLibraryDirectoryPath() + "/Preferences";
        for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1))
            ::mkdir(folder.substr(0, slash).c_str(), 0700);
        ::mkdir(folder.c_str(), 0700);
        const std::string path = folder + "/MirelPlayerPrefs";
        if (!UserDefaults::SetStorageFile(path))
            ErrorString("The player preferences file " + path + " is corrupt; the preferences start empty.");
    }
}
