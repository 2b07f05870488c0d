/*
 * Writes and reads the small texts that describe a cached item and the cache itself, one value to
 * a line. An item's text starts with a negative marker, then the time of writing, the number of
 * files and their names; the cache's starts with its expiration time, which may not be negative,
 * so neither parser takes the other's text. WriteItemInfo puts its file in place through a
 * temporary one, and the parsers refuse a line without its line break.
 */
#include "PlatformDependent/CommonWebPlugin/CachedItemInfo.h"

#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/StringFunctions.h"

#include <ctime>

const char kCacheInfoFileName[] = "__info";
const char kCacheLockFileName[] = "__lock";

namespace
{
    // Numbers have at most 18 digits, so that any of them fits a signed 64-bit value.
    const size_t kMaxNumberLength = 19;
    // The cache's directory names come from one container; a count beyond this cannot be real.
    const uint64_t kMaxFileCount = 1u << 20;

    // Reads the line at position (up to "\n", which must be there) and moves past it.
    bool ReadLine(const std::string& text, size_t& position, std::string& line)
    {
        const size_t end = text.find('\n', position);
        if (end == std::string::npos)
            return false;
        line.assign(text, position, end - position);
        position = end + 1;
        return true;
    }

    // An optional "-" and 1 to 18 decimal digits, nothing else.
    bool ParseDecimal(const std::string& line, int64_t& value)
    {
        size_t i = 0;
        const bool negative = !line.empty() && line[0] == '-';
        if (negative)
            i = 1;
        // Rejects an empty line and a lone minus as well as too many digits.
        if (line.size() == i || line.size() - i >= kMaxNumberLength)
            return false;
        uint64_t magnitude = 0;
        for (; i < line.size(); ++i)
        {
            if (line[i] < '0' || line[i] > '9')
                return false;
            magnitude = magnitude * 10 + uint64_t(line[i] - '0');
        }
        value = negative ? -int64_t(magnitude) : int64_t(magnitude);
        return true;
    }
}

size_t WriteItemInfo(const std::string& folder, const std::vector<std::string>& fileNames)
{
    // With no names and a time of 1000 the text is 10 bytes long. A name must not contain a line
    // break, since the reader splits on it.
    std::string text = FormatString("-1\n%lld\n%d\n", static_cast<long long>(std::time(nullptr)), static_cast<int>(fileNames.size()));
    for (const std::string& name : fileNames)
    {
        text += name;
        text += '\n';
    }
    const std::string path = JoinPath(folder, kCacheInfoFileName);
    const std::string temporary = path + ".tmp";
    if (!WriteBytesToFile(text.data(), text.size(), temporary))
        return 0;
    // The temporary lies beside the target, so the rename replaces the old file in one step and a
    // reader finds either the old or the new text.
    if (std::rename(MakeAbsolutePath(temporary).c_str(), MakeAbsolutePath(path).c_str()) != 0)
    {
        DeletePathRecursive(temporary);
        return 0;
    }
    return text.size();
}

bool ParseItemInfo(const std::string& text, int64_t& timestamp, std::vector<std::string>* fileNames)
{
    size_t position = 0;
    std::string line;
    int64_t marker = 0;
    if (!ReadLine(text, position, line) || !ParseDecimal(line, marker) || marker >= 0)
        return false;
    int64_t written = 0;
    if (!ReadLine(text, position, line) || !ParseDecimal(line, written))
        return false;
    // Set before the names are read, so it changes even when a bad list then makes the call fail.
    timestamp = written;
    if (fileNames == nullptr)
        return true;

    fileNames->clear();
    int64_t count = 0;
    if (!ReadLine(text, position, line) || !ParseDecimal(line, count) || count < 0 || uint64_t(count) > kMaxFileCount)
        return false;
    for (int64_t i = 0; i < count; ++i)
    {
        if (!ReadLine(text, position, line))
        {
            // Names read so far are dropped, so a short list is not taken for a full one.
            fileNames->clear();
            return false;
        }
        fileNames->push_back(line);
    }
    return true;
}

bool ReadItemInfo(const std::string& folder, int64_t& timestamp, std::vector<std::string>* fileNames)
{
    std::string text;
    if (!ReadFileToString(JoinPath(folder, kCacheInfoFileName), text))
        return false;
    return ParseItemInfo(text, timestamp, fileNames);
}

std::string FormatCacheInfo(uint64_t expirationTime, uint64_t oldestItemTimestamp)
{
    return FormatString("%llu\n%d\n%llu\n", static_cast<unsigned long long>(expirationTime), 1, static_cast<unsigned long long>(oldestItemTimestamp));
}

bool ParseCacheInfo(const std::string& text, uint64_t& expirationTime)
{
    size_t position = 0;
    std::string line;
    int64_t value = 0;
    // Only the first line is read: for an expiration time of 100 and an oldest item of 50, the
    // lines are 100, 1 and 50, and 100 is taken.
    if (!ReadLine(text, position, line) || !ParseDecimal(line, value) || value < 0)
        return false;
    expirationTime = uint64_t(value);
    return true;
}
