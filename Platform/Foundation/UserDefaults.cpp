#include "Platform/Foundation/UserDefaults.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace
{
    std::mutex g_Lock;
    std::map<std::string, int> g_Values;
    std::string g_StoragePath;

    bool ParseLine(const std::string& line, std::string& key, int& value)
    {
        const size_t space = line.find(' ');
        if (space == std::string::npos || space == 0 || space + 1 >= line.size())
            return false;
        const std::string number = line.substr(0, space);
        char* end = nullptr;
        errno = 0;
        const long parsed = std::strtol(number.c_str(), &end, 10);
        if (errno != 0 || end != number.c_str() + number.size() || parsed < INT_MIN || parsed > INT_MAX)
            return false;
        key = line.substr(space + 1);
        value = static_cast<int>(parsed);
        return true;
    }
}

void UserDefaults::SetStorageFile(const std::string& path)
{
    std::map<std::string, int> values;
    if (!path.empty())
    {
        std::ifstream file(path);
        std::string line;
        while (std::getline(file, line))
        {
            // A file edited or copied on a system with CRLF line ends: the carriage return
            // belongs to the line end, not to the key (keys with one are never stored).
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            std::string key;
            int value = 0;
            // A key that still holds a carriage return could never have been stored: the line is
            // malformed, and loading it would change the key at the next save.
            if (ParseLine(line, key, value) && key.find('\r') == std::string::npos)
                values[key] = value;
        }
    }
    std::lock_guard<std::mutex> lock(g_Lock);
    g_Values.swap(values);
    g_StoragePath = path;
}

bool UserDefaults::GetInteger(const std::string& key, int& value)
{
    std::lock_guard<std::mutex> lock(g_Lock);
    const auto found = g_Values.find(key);
    if (found == g_Values.end())
        return false;
    value = found->second;
    return true;
}

bool UserDefaults::SetInteger(const std::string& key, int value)
{
    if (key.empty() || key.find_first_of("\r\n") != std::string::npos)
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

bool UserDefaults::Synchronize()
{
    std::string path;
    std::ostringstream text;
    {
        std::lock_guard<std::mutex> lock(g_Lock);
        if (g_StoragePath.empty())
            return true;
        path = g_StoragePath;
        for (const auto& entry : g_Values)
            text << entry.second << ' ' << entry.first << '\n';
    }
    // Written beside the file and renamed over it, so that a failed write keeps the old file.
    const std::string temporary = path + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file)
            return false;
        file << text.str();
        file.flush();
        if (!file)
        {
            std::remove(temporary.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
