#pragma once
// The "__info" text files of the download cache.
//
// Item "__info" (in each item folder), every value followed by "\n": "-1" (a negative number
// marks this form), the time the item was written (seconds since the epoch), the number of
// files, then one line per file name (the container's directory names, in order).
//
// Cache "__info" (in the cache folder): "%llu\n%d\n%llu\n" with the expiration time, the number
// 1 and the timestamp of the oldest item (0 when there is none).
//
// Both are outside data when read back: the parsers accept only what the writers write and
// refuse everything else.
#include <cstdint>
#include <string>
#include <vector>

extern const char kCacheInfoFileName[];   // "__info"
extern const char kCacheLockFileName[];   // "__lock"

// Writes the item "__info" into folder with the current time, through a temporary name renamed
// into place. Returns the number of bytes written, 0 on failure.
size_t WriteItemInfo(const std::string& folder, const std::vector<std::string>& fileNames);
// True when the file has the negative marker and a timestamp and, when fileNames is given, the
// count and every name.
bool ReadItemInfo(const std::string& folder, int64_t& timestamp, std::vector<std::string>* fileNames);
// The parser of ReadItemInfo over the file's text.
bool ParseItemInfo(const std::string& text, int64_t& timestamp, std::vector<std::string>* fileNames);

// The text of a cache "__info".
std::string FormatCacheInfo(uint64_t expirationTime, uint64_t oldestItemTimestamp);
// Reads the expiration time from a cache "__info"'s text (its first line); false when the text
// does not start with a decimal number and a line end.
bool ParseCacheInfo(const std::string& text, uint64_t& expirationTime);
