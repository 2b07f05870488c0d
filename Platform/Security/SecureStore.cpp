/*
 * Turns a map of keys and secrets into hex text and back, treating the file as a whole for each
 * operation. Save and Remove read the map with ReadAll, change it in memory and hand it to
 * WriteAll; Load stops after the read. The map is not kept between calls, so each call sees what
 * is on disk. ReadAll's readable flag separates a missing or damaged file, which counts as empty
 * and may be replaced, from one that cannot be read, which Save and Remove leave alone.
 */
#include "Platform/Security/SecureStore.h"

#include "Platform/Foundation/ApplicationFolders.h"
#include "Platform/Foundation/AtomicFile.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    // WriteAll writes this line and ParseFile demands it exactly; with a changed text, existing
    // files would count as damaged and read as empty.
    const char kHeader[] = "#MirelSecureStore1";

    std::string& StorageFile()
    {
        static std::string path;
        return path;
    }

    // Hex keeps spaces and line feeds inside a key or secret from being taken for the file's
    // separators. The loop uses unsigned char because a negative char would give a negative index
    // into digits.
    std::string ToHex(const std::string& bytes)
    {
        static const char digits[] = "0123456789abcdef";
        std::string text;
        text.reserve(bytes.size() * 2);
        for (unsigned char c : bytes)
        {
            text.push_back(digits[c >> 4]);
            text.push_back(digits[c & 15]);
        }
        return text;
    }

    // Upper-case digits give -1 too, since ToHex writes lower case only.
    int Digit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    }

    // Decodes the half-open range [begin, end): "4a" gives 4 << 4 | 10 = 74. An empty range is
    // valid and gives an empty string. The even-length check keeps text[i + 1] inside the range;
    // on false, bytes may hold a partial result.
    bool FromHex(const std::string& text, size_t begin, size_t end, std::string& bytes)
    {
        if ((end - begin) % 2 != 0)
            return false;
        bytes.clear();
        for (size_t i = begin; i < end; i += 2)
        {
            const int high = Digit(text[i]), low = Digit(text[i + 1]);
            if (high < 0 || low < 0)
                return false;
            bytes.push_back(static_cast<char>(high << 4 | low));
        }
        return true;
    }

    // 0: read; 1: no file; -1: cannot be read.
    int ReadWholeFile(const std::string& path, std::string& bytes)
    {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return errno == ENOENT ? 1 : -1;
        char buffer[4096];
        for (;;)
        {
            const ssize_t n = ::read(fd, buffer, sizeof(buffer));
            // A signal can interrupt the read before any data arrives; trying again loses nothing.
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
            {
                ::close(fd);
                return -1;
            }
            if (n == 0)
                break;
            bytes.append(buffer, static_cast<size_t>(n));
        }
        ::close(fd);
        return 0;
    }

    // Creates the parents of path, not its last part: "/a/b/c" makes "/a" and "/a/b". Results are
    // ignored because an existing folder also makes mkdir fail; a folder that is really missing
    // shows up when the file is written.
    void MakeFolders(const std::string& path)
    {
        for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
            ::mkdir(path.substr(0, slash).c_str(), 0700);
    }


    // The stored secrets; a file that cannot be read or parsed gives none (an error line naming
    // the file, never its content).
    std::map<std::string, std::string> ReadAll(bool& readable)
    {
        std::map<std::string, std::string> secrets;
        std::string bytes;
        const std::string path = SecureStore::GetStorageFile();
        // Without a path the store counts as a missing file: empty, but readable.
        const int read = path.empty() ? 1 : ReadWholeFile(path, bytes);
        readable = read >= 0;
        if (read < 0)
            ErrorString("The credential store " + path + " cannot be read");
        else if (read == 0 && !SecureStore::ParseFile(bytes, secrets))
        {
            ErrorString("The credential store " + path + " is damaged; it is read as empty");
            secrets.clear();
        }
        return secrets;
    }

    // Key "a" with secret "b" becomes the line "61 62". A failed write is logged with the path
    // alone.
    bool WriteAll(const std::map<std::string, std::string>& secrets)
    {
        std::string text = std::string(kHeader) + "\n";
        for (const auto& [key, secret] : secrets)
            text += ToHex(key) + " " + ToHex(secret) + "\n";
        const std::string path = SecureStore::GetStorageFile();
        if (!path.empty())
            MakeFolders(path);
        if (path.empty() || !WriteFileAtomically(path, text))
        {
            ErrorString("The credential store " + path + " cannot be written");
            return false;
        }
        return true;
    }
}

void SecureStore::SetStorageFile(const std::string& path)
{
    StorageFile() = path;
}

std::string SecureStore::GetStorageFile()
{
    if (!StorageFile().empty())
        return StorageFile();
    const std::string library = GetLibraryDirectoryPath();
    return library.empty() ? std::string() : library + "/Security/Credentials";
}

bool SecureStore::ParseFile(const std::string& text, std::map<std::string, std::string>& secrets)
{
    // Read whole or not at all: a refused text leaves no secret behind.
    secrets.clear();
    std::map<std::string, std::string> read;
    const size_t headerEnd = text.find('\n');
    if (headerEnd == std::string::npos || text.compare(0, headerEnd, kHeader) != 0)
        return false;
    size_t at = headerEnd + 1;
    while (at < text.size())
    {
        const size_t end = text.find('\n', at);
        if (end == std::string::npos)
            return false;   // the last line always ends in a line feed
        const size_t space = text.find(' ', at);
        // The search for the space runs on past this line, so a space found beyond end belongs to
        // a later line and this one has no separator.
        if (space == std::string::npos || space > end)
            return false;
        std::string key, secret;
        if (!FromHex(text, at, space, key) || !FromHex(text, space + 1, end, secret))
            return false;
        // If a key is repeated, its last line wins.
        read[key] = secret;
        at = end + 1;
    }
    secrets.swap(read);
    return true;
}

bool SecureStore::Save(const std::string& key, const std::string& secret)
{
    bool readable = false;
    std::map<std::string, std::string> secrets = ReadAll(readable);
    if (!readable)
        return false;   // an unreadable file is not replaced by one holding only this secret
    secrets[key] = secret;
    return WriteAll(secrets);
}

bool SecureStore::Load(const std::string& key, std::string& secret)
{
    // The flag is not needed here: an unreadable file gives an empty map, so the key is simply not
    // found and secret stays untouched.
    bool readable = false;
    const std::map<std::string, std::string> secrets = ReadAll(readable);
    const auto found = secrets.find(key);
    if (found == secrets.end())
        return false;
    secret = found->second;
    return true;
}

bool SecureStore::Remove(const std::string& key)
{
    bool readable = false;
    std::map<std::string, std::string> secrets = ReadAll(readable);
    if (!readable)
        return false;
    // An absent key is already a success, and the file is not rewritten.
    if (secrets.erase(key) == 0)
        return true;
    return WriteAll(secrets);
}

extern "C" int _secureStoreSave(const char* key, const char* secret)
{
    return key != nullptr && secret != nullptr && SecureStore::Save(key, secret) ? 1 : 0;
}

extern "C" const char* _secureStoreLoad(const char* key)
{
    // Static so that the returned pointer outlives the call; the next call clears the text, even
    // when it then returns null.
    static std::string loaded;
    loaded.clear();
    if (key == nullptr || !SecureStore::Load(key, loaded))
        return nullptr;
    return loaded.c_str();
}

extern "C" int _secureStoreRemove(const char* key)
{
    return key != nullptr && SecureStore::Remove(key) ? 1 : 0;
}
