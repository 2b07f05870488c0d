#include "Runtime/Mono/ManagedModuleIdentity.h"

#include "Platform/CommonCrypto/Md5Digest.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/StringFunctions.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <memory>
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
    // Read and digested a block at a time: the modules (some 14 MB) are never held whole, so the
    // check touches no fresh memory beyond one block.
    File file;
    if (!file.Open(path, File::kReadPermission, File::kSilentReturnOnOpenFail))
        return "it could not be read";
    constexpr size_t kBlockBytes = 64 * 1024;
    std::unique_ptr<uint8_t[]> block(new uint8_t[kBlockBytes]);
    Md5Stream stream;
    uint64_t done = 0;
    while (done < size)
    {
        const size_t wanted = static_cast<size_t>(std::min<uint64_t>(kBlockBytes, size - done));
        const size_t got = file.ReadAt(static_cast<int64_t>(done), block.get(), wanted);
        if (got != wanted)
            break;
        stream.Update(block.get(), got);
        done += got;
    }
    file.Close();
    if (done != size)
        return "it could not be read";
    uint8_t digest[kMd5DigestLength];
    stream.Finish(digest);
    if (HexDigits(digest, kMd5DigestLength) != identity.md5)
        return "its contents differ from the module this player was built with";
    return std::string();
}

bool CheckManagedModuleFiles(const std::string& folder, unsigned maxThreads)
{
    // Without the folder there is nothing to compare: the runtime's start names what it misses.
    if (!DirectoryExists(folder))
        return true;
    // The digests are the player's start-up's own cost (some 14 MB of modules): they are worked
    // out on a few threads, largest module first, so that the check takes about as long as the
    // largest module's digest. The refusals are logged afterwards, in the table's order.
    const size_t count = s_Identities.size();
    std::vector<std::string> failures(count);
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [](size_t a, size_t b) { return s_Identities[a].size > s_Identities[b].size; });
    std::atomic<size_t> next{0};
    auto checkModules = [&] {
        for (size_t at = next.fetch_add(1); at < count; at = next.fetch_add(1))
        {
            const ManagedModuleIdentity& identity = s_Identities[order[at]];
            failures[order[at]] = CheckManagedModuleFile(JoinPath(folder, identity.fileName), identity);
        }
    };
    const unsigned threads = std::min<unsigned>({std::max(1u, maxThreads), std::max(1u, std::thread::hardware_concurrency()),
                                                 static_cast<unsigned>(std::max<size_t>(count, 1))});
    std::vector<std::thread> helpers;
    for (unsigned t = 1; t < threads; ++t)
    {
        try
        {
            helpers.emplace_back(checkModules);
        }
        catch (const std::system_error&)
        {
            break;   // no more threads to be had: the calling thread checks what is left
        }
    }
    checkModules();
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
