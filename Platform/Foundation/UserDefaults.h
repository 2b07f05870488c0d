#pragma once
// Stand-in for the platform's user defaults: the application's preferences by key, each a text
// or a number object (an integer with its type-encoding character, a float or a double). Kept in
// memory; when a storage file is set they are read from it and Synchronize writes them back, so
// that a preference outlives the process. Any key can be stored (also an empty one, or one with a
// line break). Thread-safe.
//
// File: a header line "#MirelUserDefaults2 <crc32 of the following lines, 8 hex digits>", then
// one preference per line, "<value> <key as lower-case hex>\n", the value one of
//   t<text as lower-case hex>     a text
//   i<encoding><decimal>          an integer, encoding one of "cCiIsSlLqQ" (64 bits kept)
//   f<number> / d<number>         a float / a double, in the shortest form that reads back exact
// Files of the first form still load: header "#MirelUserDefaults <crc32>", lines
// "<decimal int> <key>" (an integer of encoding 'i') or "s<text as hex> <key>", the key the rest of
// the line. Reading accepts "\r\n" line ends (the checksum is over the lines with "\n" ends);
// writing always ends lines with "\n". Synchronize writes a temporary file, flushes it to the disk
// and renames it over the old one, so a crash leaves the old or the new file. A file with a header
// whose checksum or lines do not match is damaged and read as empty; in a file without a header
// (written by hand, first form) lines that do not parse are skipped.
#include <cstdint>
#include <string>
#include <vector>

struct UserDefaultsValue
{
    enum Kind
    {
        kText,
        kInteger,
        kFloat,
        kDouble,
    };
    Kind kind = kText;
    std::string text;      // kText
    char encoding = 'i';   // kInteger: the type-encoding character ("cCiIsSlLqQ")
    int64_t integer = 0;   // kInteger
    double number = 0.0;   // kFloat (held as the float's exact value) and kDouble

    static UserDefaultsValue Text(const std::string& text);
    static UserDefaultsValue Integer(int64_t value, char encoding = 'i');
    // A boolean number object, as the platform makes one: encoding 'c', 0 or 1.
    static UserDefaultsValue Boolean(bool value) { return Integer(value ? 1 : 0, 'c'); }
    static UserDefaultsValue Float(float value);
    static UserDefaultsValue Double(double value);
};

namespace UserDefaults
{
    // Replaces every preference with those stored in path (none when the file does not exist).
    // An empty path drops every preference and keeps them in memory only from now on.
    // False when the file exists but cannot be read, or is damaged (then no preference is kept).
    bool SetStorageFile(const std::string& path);

    // The stored object of a key; false (value untouched) when there is none.
    bool GetValue(const std::string& key, UserDefaultsValue& value);
    // False (nothing stored) for an integer whose encoding is not one of "cCiIsSlLqQ".
    bool SetValue(const std::string& key, const UserDefaultsValue& value);
    // The keys of the dictionary representation, in its order.
    std::vector<std::string> GetKeys();

    // False (value untouched) when the key holds no integer; a wider one is truncated to 32 bits.
    bool GetInteger(const std::string& key, int& value);
    bool SetInteger(const std::string& key, int value);
    // False (value untouched) when the key has no text.
    bool GetString(const std::string& key, std::string& value);
    bool SetString(const std::string& key, const std::string& value);
    void Remove(const std::string& key);
    void RemoveAll();

    // Writes every preference to the storage file; true without one. False when writing fails.
    bool Synchronize();
}
