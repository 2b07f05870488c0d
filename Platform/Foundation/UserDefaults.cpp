#include "Platform/Foundation/UserDefaults.h"

#include <zlib.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <variant>

namespace
{
    typedef std::variant<int, std::string> Value;

    std::mutex g_Lock;
    std::map<std::string, Value> g_Values;
    std::string g_StoragePath;

    const char kHeader[] = "#MirelUserDefaults ";
    const char kHexDigits[] = "0123456789abcdef";

    bool ParseInteger(const std::string& number, int& value)
    {
        char* end = nullptr;
        errno = 0;
        const long parsed = std::strtol(number.c_str(), &end, 10);
        if (number.empty() || errno != 0 || end != number.c_str() + number.size() || parsed < INT_MIN || parsed > INT_MAX)
            return false;
        value = static_cast<int>(parsed);
        return true;
    }

    std::string ToHex(const std::string& bytes)
    {
        std::string out;
        out.reserve(bytes.size() * 2);
        for (unsigned char c : bytes)
        {
            out += kHexDigits[c >> 4];
            out += kHexDigits[c & 15];
        }
        return out;
    }

    int HexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    }

    bool FromHex(const std::string& hex, std::string& out)
    {
        if (hex.size() % 2 != 0)
            return false;
        out.clear();
        for (size_t i = 0; i < hex.size(); i += 2)
        {
            const int high = HexDigit(hex[i]);
            const int low = HexDigit(hex[i + 1]);
            if (high < 0 || low < 0)
                return false;
            out += static_cast<char>(high * 16 + low);
        }
        return true;
    }

    // "<decimal> <key>" or "s<hex of the text> <key>".
    bool ParseLine(const std::string& line, std::string& key, Value& value)
    {
        const size_t space = line.find(' ');
        if (space == std::string::npos || space == 0 || space + 1 >= line.size())
            return false;
        const std::string head = line.substr(0, space);
        key = line.substr(space + 1);
        if (head[0] == 's')
        {
            std::string text;
            if (!FromHex(head.substr(1), text))
                return false;
            value = text;
            return true;
        }
        int number = 0;
        if (!ParseInteger(head, number))
            return false;
        value = number;
        return true;
    }

    uint32_t Checksum(const std::string& body)
    {
        return static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    }

    // Writes the whole file to a temporary name beside it, flushes it to the disk and renames it
    // over the old one: a crash at any point leaves either the old or the new file.
    bool WriteFileAtomically(const std::string& path, const std::string& text)
    {
        const std::string temporary = path + ".tmp";
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        size_t written = 0;
        bool ok = true;
        while (ok && written < text.size())
        {
            const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
            if (n < 0 && errno == EINTR)
                continue;
            ok = n > 0;
            if (ok)
                written += static_cast<size_t>(n);
        }
        ok = ok && ::fsync(fd) == 0;
        ok = ::close(fd) == 0 && ok;
        if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0)
        {
            std::remove(temporary.c_str());
            return false;
        }
        // The rename itself reaches the disk with the folder.
        const size_t slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : path.substr(0, slash));
        const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folderFd >= 0)
        {
            ::fsync(folderFd);
            ::close(folderFd);
        }
        return true;
    }
}

bool UserDefaults::SetStorageFile(const std::string& path)
{
    std::map<std::string, Value> values;
    bool intact = true;
    if (!path.empty())
    {
        std::ifstream file(path, std::ios::binary);
        std::string line;
        bool checked = false;
        uint32_t expected = 0;
        std::string body;   // the lines after the header, with "\n" line ends
        bool malformed = false;
        bool first = true;
        while (std::getline(file, line))
        {
            // A file edited or copied on a system with CRLF line ends: the carriage return
            // belongs to the line end, not to the key (keys with one are never stored).
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (first && line.compare(0, sizeof(kHeader) - 1, kHeader) == 0)
            {
                first = false;
                const std::string hex = line.substr(sizeof(kHeader) - 1);
                char* end = nullptr;
                expected = static_cast<uint32_t>(std::strtoul(hex.c_str(), &end, 16));
                checked = true;
                malformed = hex.empty() || end != hex.c_str() + hex.size();
                continue;
            }
            first = false;
            body += line;
            body += '\n';
            std::string key;
            Value value;
            // A key that still holds a carriage return could never have been stored: the line is
            // malformed, and loading it would change the key at the next save.
            if (ParseLine(line, key, value) && key.find('\r') == std::string::npos)
                values[key] = value;
            else
                malformed = true;
        }
        // A file this code wrote carries the checksum of its lines: any damage empties it.
        if (checked && (malformed || Checksum(body) != expected))
        {
            values.clear();
            intact = false;
        }
    }
    std::lock_guard<std::mutex> lock(g_Lock);
    g_Values.swap(values);
    g_StoragePath = path;
    return intact;
}

bool UserDefaults::GetInteger(const std::string& key, int& value)
{
    std::lock_guard<std::mutex> lock(g_Lock);
    const auto found = g_Values.find(key);
    if (found == g_Values.end() || !std::holds_alternative<int>(found->second))
        return false;
    value = std::get<int>(found->second);
    return true;
}

bool UserDefaults::GetString(const std::string& key, std::string& value)
{
    std::lock_guard<std::mutex> lock(g_Lock);
    const auto found = g_Values.find(key);
    if (found == g_Values.end() || !std::holds_alternative<std::string>(found->second))
        return false;
    value = std::get<std::string>(found->second);
    return true;
}

namespace
{
    bool StorableKey(const std::string& key)
    {
        return !key.empty() && key.find_first_of("\r\n") == std::string::npos;
    }
}

bool UserDefaults::SetInteger(const std::string& key, int value)
{
    if (!StorableKey(key))
        return false;
    std::lock_guard<std::mutex> lock(g_Lock);
    g_Values[key] = value;
    return true;
}

bool UserDefaults::SetString(const std::string& key, const std::string& value)
{
    if (!StorableKey(key))
        return false;
    std::lock_guard<std::mutex> lock(g_Lock);
    g_Values[key] = value;
    return true;
}

void UserDefaults::Remove(const std::string& key)
{
    std::lock_guard<std::mutex> lock(g_Lock);
    g_Values.erase(key);
}

void UserDefaults::RemoveAll()
{
    std::lock_guard<std::mutex> lock(g_Lock);
    g_Values.clear();
}

bool UserDefaults::Synchronize()
{
    std::string path;
    std::ostringstream body;
    {
        std::lock_guard<std::mutex> lock(g_Lock);
        if (g_StoragePath.empty())
            return true;
        path = g_StoragePath;
        for (const auto& entry : g_Values)
        {
            if (std::holds_alternative<int>(entry.second))
                body << std::get<int>(entry.second);
            else
                body << 's' << ToHex(std::get<std::string>(entry.second));
            body << ' ' << entry.first << '\n';
        }
    }
    char header[64];
    std::snprintf(header, sizeof(header), "%s%08x\n", kHeader, Checksum(body.str()));
    return WriteFileAtomically(path, header + body.str());
}
