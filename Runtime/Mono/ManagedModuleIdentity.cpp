#include "Runtime/Mono/ManagedModuleIdentity.h"

#include "Platform/CommonCrypto/Md5Digest.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/StringFunctions.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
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

namespace
{
    // The check of one file, reading it in pieces through buffer (one per thread, reused).
    std::string CheckModuleFileWith(const std::string& path, const ManagedModuleIdentity& identity, std::vector<uint8_t>& buffer)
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
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (file == nullptr)
            return "it could not be read";
        Md5Accumulator md5;
        uint64_t total = 0;
        for (size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0;)
        {
            md5.Add(buffer.data(), got);
            total += got;
        }
        const bool failed = std::ferror(file) != 0;
        std::fclose(file);
        if (failed || total != size)
            return "it could not be read";
        uint8_t digest[kMd5DigestLength];
        md5.Finish(digest);
        if (HexDigits(digest, kMd5DigestLength) != identity.md5)
            return "its contents differ from the module this player was built with";
        return std::string();
    }

    const size_t kModuleReadPiece = 256 * 1024;
    // Threads that digest the modules side by side (the player's start-up waits for them all).
    const unsigned kModuleCheckThreads = 4;
}

std::string CheckManagedModuleFile(const std::string& path, const ManagedModuleIdentity& identity)
{
    std::vector<uint8_t> buffer(kModuleReadPiece);
    return CheckModuleFileWith(path, identity, buffer);
}

bool CheckManagedModuleFiles(const std::string& folder)
{
    // Without the folder there is nothing to compare: the runtime's start names what it misses.
    if (!DirectoryExists(folder))
        return true;
    // The files are checked on a few threads, the largest first; the refusals are logged after,
    // in the table's order.
    const size_t count = s_Identities.size();
    std::vector<std::string> failures(count);
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [](size_t a, size_t b) { return s_Identities[a].size > s_Identities[b].size; });
    std::atomic<size_t> next{0};
    const auto checkSome = [&] {
        std::vector<uint8_t> buffer(kModuleReadPiece);
        for (size_t taken; (taken = next.fetch_add(1)) < count;)
        {
            const ManagedModuleIdentity& identity = s_Identities[order[taken]];
            failures[order[taken]] = CheckModuleFileWith(JoinPath(folder, identity.fileName), identity, buffer);
        }
    };
    std::vector<std::thread> helpers;
    for (unsigned i = 1; i < kModuleCheckThreads && i < count; ++i)
        helpers.emplace_back(checkSome);
    checkSome();
    for (std::thread& helper : helpers)
        helper.join();

    bool allMatch = true;
    for (size_t i = 0; i < count; ++i)
    {
        if (failures[i].empty())
            continue;
        const std::string path = JoinPath(folder, s_Identities[i].fileName);
        ErrorString(FormatString("The managed module '%s' is refused: %s. The player runs only the modules its compiled code was "
                                 "made from; reinstall the player with its own Data folder.", path.c_str(), failures[i].c_str()));
        allMatch = false;
    }
    return allMatch;
}
