#include "Runtime/Mono/ManagedModuleIdentity.h"

#include "Platform/CommonCrypto/Md5Digest.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/StringFunctions.h"

#include <vector>

namespace
{
    std::span<const ManagedModuleIdentity> s_Identities;

    std::string HexDigits(const uint8_t* bytes, size_t count)
    {
        static const char kDigits[] = "0123456789abcdef";
        std::string text;
        text.reserve(count * 2);
        for (size_t i = 0; i < count; ++i)
        {
            text.push_back(kDigits[bytes[i] >> 4]);
            text.push_back(kDigits[bytes[i] & 15]);
        }
        return text;
    }
}

void RegisterManagedModuleIdentities(std::span<const ManagedModuleIdentity> identities)
{
    s_Identities = identities;
}

std::string CheckManagedModuleFile(const std::string& path, const ManagedModuleIdentity& identity)
{
    if (DirectoryExists(path))
        return "it is a folder, not a file";
    if (!FileExists(path))
        return "it does not exist";
    // The size first: a short or long file needs no digest.
    const uint64_t size = GetFileLength(path);
    if (size == 0)
        return "it is empty";
    if (size != identity.size)
        return FormatString("it has %llu bytes where the module this player was built with has %llu",
                            static_cast<unsigned long long>(size), static_cast<unsigned long long>(identity.size));
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (!ReadFromFile(path, bytes.data(), bytes.size()))
        return "it could not be read";
    uint8_t digest[kMd5DigestLength];
    Md5Digest(bytes.data(), bytes.size(), digest);
    if (HexDigits(digest, kMd5DigestLength) != identity.md5)
        return "its contents differ from the module this player was built with";
    return std::string();
}

bool CheckManagedModuleFiles(const std::string& folder)
{
    // Without the folder there is nothing to compare: the runtime's start names what it misses.
    if (!DirectoryExists(folder))
        return true;
    bool allMatch = true;
    for (const ManagedModuleIdentity& identity : s_Identities)
    {
        const std::string path = JoinPath(folder, identity.fileName);
        const std::string failure = CheckManagedModuleFile(path, identity);
        if (failure.empty())
            continue;
        ErrorString(FormatString("The managed module '%s' is refused: %s. The player runs only the modules its compiled code was "
                                 "made from; reinstall the player with its own Data folder.", path.c_str(), failure.c_str()));
        allMatch = false;
    }
    return allMatch;
}
