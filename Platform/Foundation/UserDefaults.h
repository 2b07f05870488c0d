#pragma once
// Stand-in for the platform's user defaults: the application's integer and text preferences by
// key. Kept in memory; when a storage file is set they are read from it and Synchronize writes
// them back, so that a preference outlives the process. Thread-safe.
//
// File: a header line "#MirelUserDefaults <crc32 of the following lines, 8 hex digits>", then one
// preference per line, "<decimal value> <key>\n" or "s<text as lower-case hex> <key>\n"; the key
// is the rest of the line. Reading also accepts "\r\n" line ends (the checksum is over the lines
// with "\n" ends); writing always ends lines with "\n". Synchronize writes a temporary file, flushes
// it to the disk and renames it over the old one, so a crash leaves the old or the new file. A
// file with the header whose checksum or lines do not match is corrupt and read as empty; in a
// file without the header (written by hand) lines that do not parse are skipped.
#include <string>

namespace UserDefaults
{
    // Replaces every preference with those stored in path (none when the file does not exist).
    // An empty path drops every preference and keeps them in memory only from now on.
    // False when the file was corrupt (then no preference is kept).
    bool SetStorageFile(const std::string& path);

    // False (value untouched) when the key has no integer.
    bool GetInteger(const std::string& key, int& value);
    // Keys with a line break cannot be stored in the file and are refused (false).
    bool SetInteger(const std::string& key, int value);
    // False (value untouched) when the key has no text.
    bool GetString(const std::string& key, std::string& value);
    bool SetString(const std::string& key, const std::string& value);
    void Remove(const std::string& key);
    void RemoveAll();

    // Writes every preference to the storage file; true without one. False when writing fails.
    bool Synchronize();
}
