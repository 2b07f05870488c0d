/*
 * Keeps a process-wide map from key to typed value, guarded by g_Lock, and converts it to and from
 * lines of text. SetStorageFile parses a file into a map of its own and swaps that in; the setters
 * and getters work on memory alone; Synchronize formats a snapshot and hands it to
 * WriteFileAtomically. Changes therefore reach the file at Synchronize and not before. g_Lock is
 * not recursive, so a function holding it must not call another that takes it.
 */
#include "Platform/Foundation/UserDefaults.h"

#include "Platform/Foundation/AtomicFile.h"

#include <zlib.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

UserDefaultsValue UserDefaultsValue::Text(const std::string& text)
{
    UserDefaultsValue value;
    value.kind = kText;
    value.text = text;
    return value;
}

UserDefaultsValue UserDefaultsValue::Integer(int64_t integer, char encoding)
{
    UserDefaultsValue value;
    value.kind = kInteger;
    value.integer = integer;
    value.encoding = encoding;
    return value;
}

UserDefaultsValue UserDefaultsValue::Float(float number)
{
    UserDefaultsValue value;
    value.kind = kFloat;
    value.number = number;
    return value;
}

UserDefaultsValue UserDefaultsValue::Double(double number)
{
    UserDefaultsValue value;
    value.kind = kDouble;
    value.number = number;
    return value;
}

namespace
{
    std::mutex g_Lock;
    std::map<std::string, UserDefaultsValue> g_Values;
    std::string g_StoragePath;

    // The trailing space is part of the prefix, so the checksum digits start right after it. The
    // "2" also keeps either header from matching as a prefix of the other.
    const char kHeader[] = "#MirelUserDefaults2 ";
    const char kFirstFormHeader[] = "#MirelUserDefaults ";
    const char kHexDigits[] = "0123456789abcdef";
    const char kIntegerEncodings[] = "cCiIsSlLqQ";

    bool IsIntegerEncoding(char c)
    {
        // strchr also finds the terminating zero of its string, so a zero character has to be
        // ruled out first.
        return c != '\0' && std::strchr(kIntegerEncodings, c) != nullptr;
    }

    bool ParseInteger(const std::string& number, int& value)
    {
        char* end = nullptr;
        // strtol reports overflow through errno and does not clear it on success, so an old error
        // must be reset first.
        errno = 0;
        const long parsed = std::strtol(number.c_str(), &end, 10);
        // Where long has 64 bits, a number such as 3000000000 parses without error and the range
        // test turns it away.
        if (number.empty() || errno != 0 || end != number.c_str() + number.size() || parsed < INT_MIN || parsed > INT_MAX)
            return false;
        value = static_cast<int>(parsed);
        return true;
    }

    // The whole text as a decimal 64-bit integer (an optional "-", digits).
    bool ParseInteger64(const std::string& number, int64_t& value)
    {
        const char* first = number.data();
        const char* last = first + number.size();
        const std::from_chars_result result = std::from_chars(first, last, value);
        // The end test refuses trailing text: "12x" stops at the x and fails. An out-of-range
        // number fails through ec and leaves value as it was.
        return !number.empty() && result.ec == std::errc() && result.ptr == last;
    }

    // The whole text as a floating-point number (also "inf", "-inf", "nan").
    template <typename T>
    bool ParseFloating(const std::string& number, T& value)
    {
        const char* first = number.data();
        const char* last = first + number.size();
        const std::from_chars_result result = std::from_chars(first, last, value);
        return !number.empty() && result.ec == std::errc() && result.ptr == last;
    }

    template <typename T>
    std::string FormatFloating(T value)
    {
        // The shortest exact form of a double takes at most 24 characters, so to_chars cannot run
        // out of room and its error code is not checked.
        char buffer[64];
        const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer), value);
        return std::string(buffer, result.ptr);
    }

    std::string ToHex(const std::string& bytes)
    {
        std::string out;
        out.reserve(bytes.size() * 2);
        // Unsigned, so that bytes from 0x80 up give an index of 8 to 15 and not a negative one.
        // The byte 0x4b becomes "4b".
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
        // Upper-case digits are refused too, as ToHex writes lower case.
        return -1;
    }

    bool FromHex(const std::string& hex, std::string& out)
    {
        // Two digits make one byte, so an odd length cannot be whole. Empty input is valid and
        // gives an empty string; on a bad digit out may hold the bytes decoded so far.
        if (hex.size() % 2 != 0)
            return false;
        out.clear();
        out.reserve(hex.size() / 2);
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

    // First form: "<decimal> <key>" or "s<hex of the text> <key>", the key the rest of the line.
    bool ParseFirstFormLine(const std::string& line, std::string& key, UserDefaultsValue& value)
    {
        const size_t space = line.find(' ');
        // Refuses an empty value and an empty key. The first space splits the line, so "5 my key"
        // gives 5 for the key "my key".
        if (space == std::string::npos || space == 0 || space + 1 >= line.size())
            return false;
        const std::string head = line.substr(0, space);
        key = line.substr(space + 1);
        // A key that still holds a carriage return could never have been stored in this form.
        if (key.find('\r') != std::string::npos)
            return false;
        if (head[0] == 's')
        {
            std::string text;
            if (!FromHex(head.substr(1), text))
                return false;
            value = UserDefaultsValue::Text(text);
            return true;
        }
        int number = 0;
        if (!ParseInteger(head, number))
            return false;
        value = UserDefaultsValue::Integer(number, 'i');
        return true;
    }

    // "<value> <key as hex>" (see the header).
    bool ParseLine(const std::string& line, std::string& key, UserDefaultsValue& value)
    {
        const size_t space = line.find(' ');
        // Hex holds no space, so a second one means damage. A line that ends right after its space
        // is valid: the key is empty.
        if (space == std::string::npos || space == 0 || line.find(' ', space + 1) != std::string::npos)
            return false;
        if (!FromHex(line.substr(space + 1), key))
            return false;
        // For "ii5 6b" the space is at 3, the body is "i5" and the key "k": line[0] picks the
        // kind, then the body gives encoding i and the number 5.
        const std::string body = line.substr(1, space - 1);
        switch (line[0])
        {
        case 't':
        {
            std::string text;
            if (!FromHex(body, text))
                return false;
            value = UserDefaultsValue::Text(text);
            return true;
        }
        case 'i':
        {
            int64_t integer = 0;
            if (body.empty() || !IsIntegerEncoding(body[0]) || !ParseInteger64(body.substr(1), integer))
                return false;
            value = UserDefaultsValue::Integer(integer, body[0]);
            return true;
        }
        case 'f':
        {
            float number = 0.0f;
            if (!ParseFloating(body, number))
                return false;
            value = UserDefaultsValue::Float(number);
            return true;
        }
        case 'd':
        {
            double number = 0.0;
            if (!ParseFloating(body, number))
                return false;
            value = UserDefaultsValue::Double(number);
            return true;
        }
        default:
            return false;
        }
    }

    std::string FormatLine(const std::string& key, const UserDefaultsValue& value)
    {
        std::string line;
        switch (value.kind)
        {
        case UserDefaultsValue::kText:
            line = 't' + ToHex(value.text);
            break;
        case UserDefaultsValue::kInteger:
            // Starting from a string matters: adding two chars would add their codes.
            line = std::string("i") + value.encoding + std::to_string(value.integer);
            break;
        case UserDefaultsValue::kFloat:
            // The cast gives the shortest digits for a float: 0.1f is written as f0.1, while the
            // same value as a double would need 0.10000000149011612.
            line = 'f' + FormatFloating(static_cast<float>(value.number));
            break;
        case UserDefaultsValue::kDouble:
            line = 'd' + FormatFloating(value.number);
            break;
        }
        return line + ' ' + ToHex(key) + '\n';
    }

    uint32_t Checksum(const std::string& body)
    {
        return static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    }

    enum class ReadResult
    {
        kRead,
        kMissing,
        kFailed,
    };

    // The whole file; kMissing when there is none, kFailed when it cannot be read.
    ReadResult ReadWholeFile(const std::string& path, std::string& bytes)
    {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        // A missing file is the normal state before the first save; other errors must not pass for
        // an empty store.
        if (fd < 0)
            return errno == ENOENT ? ReadResult::kMissing : ReadResult::kFailed;
        char buffer[65536];
        for (;;)
        {
            const ssize_t n = ::read(fd, buffer, sizeof(buffer));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
            {
                ::close(fd);
                return ReadResult::kFailed;
            }
            if (n == 0)
                break;
            bytes.append(buffer, static_cast<size_t>(n));
        }
        ::close(fd);
        return ReadResult::kRead;
    }
}

bool UserDefaults::SetStorageFile(const std::string& path)
{
    // Filled without g_Lock, so other threads keep reading the old preferences while the file is
    // read and parsed.
    std::map<std::string, UserDefaultsValue> values;
    bool intact = true;
    std::string bytes;
    const ReadResult read = path.empty() ? ReadResult::kMissing : ReadWholeFile(path, bytes);
    if (read == ReadResult::kFailed)
        intact = false;
    else if (read == ReadResult::kRead)
    {
        enum class Form
        {
            kHandWritten,   // no header: first-form lines, those that do not parse skipped
            kFirst,
            kSecond,
        };
        Form form = Form::kHandWritten;
        uint32_t expected = 0;
        std::string body;   // the lines after the header, with "\n" line ends
        bool malformed = false;
        bool first = true;
        size_t start = 0;
        while (start < bytes.size())
        {
            size_t end = bytes.find('\n', start);
            if (end == std::string::npos)
                end = bytes.size();
            std::string line = bytes.substr(start, end - start);
            start = end + 1;
            // A file edited or copied on a system with CRLF line ends: the carriage return
            // belongs to the line end, not to the value or key.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (first)
            {
                first = false;
                const bool second = line.compare(0, sizeof(kHeader) - 1, kHeader) == 0;
                if (second || line.compare(0, sizeof(kFirstFormHeader) - 1, kFirstFormHeader) == 0)
                {
                    form = second ? Form::kSecond : Form::kFirst;
                    const std::string hex = line.substr(second ? sizeof(kHeader) - 1 : sizeof(kFirstFormHeader) - 1);
                    char* hexEnd = nullptr;
                    expected = static_cast<uint32_t>(std::strtoul(hex.c_str(), &hexEnd, 16));
                    // Digits must fill the rest of the line. The loop still goes on, and the check
                    // after it discards the result.
                    malformed = hex.empty() || hexEnd != hex.c_str() + hex.size();
                    continue;
                }
            }
            // The text is put together again with plain line breaks, so a CRLF copy gives the same
            // checksum as the file that was written.
            body += line;
            body += '\n';
            std::string key;
            UserDefaultsValue value;
            const bool parsed = form == Form::kSecond ? ParseLine(line, key, value) : ParseFirstFormLine(line, key, value);
            // When a key occurs twice, the later line wins.
            if (parsed)
                values[key] = value;
            else
                malformed = true;
        }
        // A file this code wrote carries the checksum of its lines: any damage empties it.
        if (form != Form::kHandWritten && (malformed || Checksum(body) != expected))
        {
            values.clear();
            intact = false;
        }
    }
    std::lock_guard<std::mutex> lock(g_Lock);
    // After the swap values holds the old preferences; they are destroyed after the lock is
    // released, since lock was declared later.
    g_Values.swap(values);
    // The path is taken over even when reading failed, so the next Synchronize writes to it.
    g_StoragePath = path;
    return intact;
}

bool UserDefaults::GetValue(const std::string& key, UserDefaultsValue& value)
{
    std::lock_guard<std::mutex> lock(g_Lock);
    const auto found = g_Values.find(key);
    if (found == g_Values.end())
        return false;
    value = found->second;
    return true;
}

bool UserDefaults::SetValue(const std::string& key, const UserDefaultsValue& value)
{
    if (value.kind == UserDefaultsValue::kInteger && !IsIntegerEncoding(value.encoding))
        return false;
    UserDefaultsValue stored = value;
    // Rounded to float now, so a value read from memory equals the one read back after a save and
    // reload. Setting 0.1 returns 0.10000000149011612 in both cases.
    if (stored.kind == UserDefaultsValue::kFloat)
        stored.number = static_cast<float>(stored.number);
    std::lock_guard<std::mutex> lock(g_Lock);
    g_Values[key] = stored;
    return true;
}

std::vector<std::string> UserDefaults::GetKeys()
{
    std::lock_guard<std::mutex> lock(g_Lock);
    std::vector<std::string> keys;
    keys.reserve(g_Values.size());
    // The map yields keys in ascending byte order, so the result is sorted and free of duplicates.
    for (const auto& entry : g_Values)
        keys.push_back(entry.first);
    return keys;
}

bool UserDefaults::GetInteger(const std::string& key, int& value)
{
    UserDefaultsValue stored;
    // GetValue locks for itself, so g_Lock must not be held here. As an example of the truncation
    // below, a stored 4294967301 (2^32 + 5) comes out as 5.
    if (!GetValue(key, stored) || stored.kind != UserDefaultsValue::kInteger)
        return false;
    // Wider values keep their low 32 bits.
    value = static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(stored.integer)));
    return true;
}

bool UserDefaults::GetString(const std::string& key, std::string& value)
{
    std::lock_guard<std::mutex> lock(g_Lock);
    const auto found = g_Values.find(key);
    if (found == g_Values.end() || found->second.kind != UserDefaultsValue::kText)
        return false;
    value = found->second.text;
    return true;
}

bool UserDefaults::SetInteger(const std::string& key, int value)
{
    return SetValue(key, UserDefaultsValue::Integer(value, 'i'));
}

bool UserDefaults::SetString(const std::string& key, const std::string& value)
{
    return SetValue(key, UserDefaultsValue::Text(value));
}

void UserDefaults::Remove(const std::string& key)
{
    std::lock_guard<std::mutex> lock(g_Lock);
    g_Values.erase(key);
}

void UserDefaults::RemoveAll()
{
    std::lock_guard<std::mutex> lock(g_Lock);
    // The storage path stays, so a following Synchronize writes a file with a header and no
    // preferences.
    g_Values.clear();
}

bool UserDefaults::Synchronize()
{
    // Both are filled under the lock and written out after it, so slow disk work does not hold up
    // other threads.
    std::string path;
    std::string body;
    {
        std::lock_guard<std::mutex> lock(g_Lock);
        if (g_StoragePath.empty())
            return true;
        path = g_StoragePath;
        for (const auto& entry : g_Values)
            body += FormatLine(entry.first, entry.second);
    }
    char header[64];
    // The header takes 20 characters, 8 digits and a line break, 29 in all, well within the
    // buffer. The checksum covers body exactly as SetStorageFile rebuilds it.
    std::snprintf(header, sizeof(header), "%s%08x\n", kHeader, Checksum(body));
    return WriteFileAtomically(path, header + body);
}
