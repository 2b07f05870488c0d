#pragma once
// Stand-in for the platform's user defaults: the application's integer preferences by key. Kept
// in memory; when a storage file is set they are read from it and Synchronize writes them back,
// so that a preference outlives the process. Thread-safe.
//
// File: one preference per line, "<decimal value> <key>\n"; the key is the rest of the line.
// Reading also accepts "\r\n" line ends; writing always ends lines with "\n". Lines that do not
// parse are skipped.
#include <string>

namespace UserDefaults
{
    // Replaces every preference with those stored in path (none when the file does not exist).
    // An empty path drops every preference and keeps them in memory only from now on.
    void SetStorageFile(const std::string& path);

    // False (value untouched) when the key has no integer.
    bool GetInteger(const std::string& key, int& value);
    // Keys with a line break cannot be stored in the file and are refused (false).
    bool SetInteger(const std::string& key, int value);
    void Remove(const std::string& key);

    // Writes every preference to the storage file; true without one. False when writing fails.
    bool Synchronize();
}
