/*
 * Reads and writes preferences through UserDefaults. The functions taking a key map it with
 * KeyToNSString first, so a value is found again under the key it was written with. OpenStorage
 * selects the file behind the store, and Sync writes changes out to it.
 */
#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"

#include "Platform/Foundation/ApplicationFolders.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <sys/stat.h>

std::string PlayerPrefs::KeyToNSString(const std::string& key)
{
    std::string mapped = key;
    // "a@b@" becomes "a_b_". Keys differing only in "@" against "_", such as "a@b" and "a_b",
    // therefore share one entry.
    for (size_t at = mapped.find('@'); at != std::string::npos; at = mapped.find('@', at + 1))
        mapped[at] = '_';
    return mapped;
}

bool PlayerPrefs::GetStoredString(const std::string& key, std::string& value)
{
    return UserDefaults::GetString(KeyToNSString(key), value);
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue)
{
    std::string value;
    return GetStoredString(key, value) ? value : defaultValue;
}

int PlayerPrefs::GetInt(const std::string& key, int defaultValue)
{
    // Only integer number objects: a float or double, like a text, gives the default.
    int value = defaultValue;
    return UserDefaults::GetInteger(KeyToNSString(key), value) ? value : defaultValue;
}

bool PlayerPrefs::SetString(const std::string& key, const std::string& value)
{
    UserDefaults::SetString(KeyToNSString(key), value);
    return true;
}

void PlayerPrefs::DeleteKey(const std::string& key)
{
    UserDefaults::Remove(KeyToNSString(key));
}

void PlayerPrefs::DeleteAll()
{
    // The loop walks its own copy of the list, as each removal changes the store. These keys are
    // already in stored form and are not mapped again, so keys with "@" written by other code go
    // too.
    const std::vector<std::string> keys = UserDefaults::GetKeys();
    for (size_t index = 0; index < keys.size(); ++index)
        UserDefaults::Remove(keys[index]);
}

void PlayerPrefs::Sync()
{
    if (!UserDefaults::Synchronize())
        ErrorString("The player preferences could not be written to disk.");
}

void PlayerPrefs::OpenStorage()
{
    const std::string folder = GetLibraryDirectoryPath() + "/Preferences";
    // Starts at 1 to pass over the leading slash: for "/a/b/Preferences" the loop makes "/a" and
    // "/a/b", and the call after it the folder itself. Results are ignored because mkdir also
    // fails for folders that exist.
    for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1))
        ::mkdir(folder.substr(0, slash).c_str(), 0700);
    ::mkdir(folder.c_str(), 0700);
    const std::string path = folder + "/MirelPlayerPrefs";
    if (!UserDefaults::SetStorageFile(path))
        ErrorString("The player preferences file " + path + " cannot be read or is damaged; the preferences start empty.");
}
