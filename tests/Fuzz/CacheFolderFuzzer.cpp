// Fuzz target: a download cache found on disk as a player left it (or as anything else did):
// the cache root with its "Temp" downloads and their locks, the "Shared" cache with its "__info"
// and its item folders with theirs, copies left aside by an interrupted replacement (".old"),
// and whatever else lies there. The cache is opened as the player opens it (CachingManager::
// Initialize: the temporary folders cleaned, the cache's "__info" rewritten, the background scan
// that restores or deletes aside copies, counts each item's bytes, reads its "__info" and deletes
// expired items), then space is freed under a maximum size and a new item is committed.
//
// Input: 2 bytes of maximum size in KiB (low byte first), then entries until the input ends:
// a flags byte (bit 0: a folder, else a file; bits 1-2: below "Shared", "Temp", the cache root or
// the cache "Other"), a path length byte and the path ("/"-separated; empty, "." and ".." parts are
// dropped), and for a file a 2-byte length (low byte first) and its bytes.
//
// Properties: nothing outside the cache root changes; no temporary folder survives (none is
// locked); every item is an existing folder directly in "Shared", no aside copy is left, and the
// used bytes are the items' sizes added up; items come oldest first; the cache's "__info" reads
// back; space freed is free; a committed item is in place.
#include "tests/Fuzz/FuzzSupport.h"

#include "Platform/Foundation/ApplicationFolders.h"
#include "PlatformDependent/CommonWebPlugin/CachedItemInfo.h"
#include "PlatformDependent/CommonWebPlugin/CachingManager.h"
#include "Runtime/Utilities/File.h"

#include <set>
#include <string>

namespace
{
    const char kKeepName[] = "keep";
    const char kKeepText[] = "beside the cache root";

    std::string Library() { return FuzzFolder() + "/Library"; }
    std::string Root() { return Library() + "/MirelCache"; }

    std::set<std::string> Names(const std::string& folder)
    {
        std::set<std::string> entries;
        std::set<std::string> names;
        ListDirectoryEntries(folder, entries);
        for (const std::string& entry : entries)
            names.insert(GetLastPathComponent(entry));
        return names;
    }

    // The path with its empty, "." and ".." parts dropped (no part leads outside the base).
    std::string Sanitised(const std::string& path)
    {
        std::string result;
        size_t start = 0;
        while (start <= path.size())
        {
            size_t end = path.find('/', start);
            if (end == std::string::npos)
                end = path.size();
            const std::string part = path.substr(start, end - start);
            if (!part.empty() && part != "." && part != ".." && part.find('\0') == std::string::npos)
                result += (result.empty() ? "" : "/") + part;
            start = end + 1;
        }
        return result;
    }

    void WriteEntries(const uint8_t* data, size_t size)
    {
        const char* const bases[] = {"Shared", "Temp", "", "Other"};
        size_t at = 0;
        while (at + 2 <= size)
        {
            const uint8_t flags = data[at];
            const size_t length = data[at + 1];
            at += 2;
            if (at + length > size)
                break;
            const std::string relative = Sanitised(std::string(reinterpret_cast<const char*>(data + at), length));
            at += length;
            const std::string base = bases[(flags >> 1) & 3];
            std::string path = Root();
            if (!base.empty())
                path += "/" + base;
            if (!relative.empty())
                path += "/" + relative;
            if (flags & 1)
            {
                CreateDirectoryRecursive(path);
                continue;
            }
            size_t bytes = 0;
            if (at + 2 <= size)
                bytes = data[at] | (data[at + 1] << 8);
            at = std::min(size, at + 2);
            bytes = std::min(bytes, size - at);
            if (!relative.empty())
            {
                CreateDirectoryRecursive(GetParentPath(path));
                WriteBytesToFile(data + at, bytes, path);
            }
            at += bytes;
        }
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetApplicationFolder(kLibraryFolder, Library());
    CreateDirectoryRecursive(Library());
    WriteBytesToFile(kKeepText, sizeof(kKeepText) - 1, JoinPath(Library(), kKeepName));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const uint64_t maximumSize = uint64_t(data[0] | (data[1] << 8)) * 1024;
    CreateDirectoryRecursive(Root());
    WriteEntries(data + 2, size - 2);
    const std::string shared = Root() + "/Shared";

    {
        // The cache's own "__info" as it lies there, read by an open without a scan.
        Cache cache;
        const int64_t before = std::time(nullptr) + Cache::kExpirationPeriod;
        cache.Open("Shared", false);
        std::string text;
        uint64_t expiration = 0;
        const bool parsed = ReadFileToString(shared + "/__info", text) && ParseCacheInfo(text, expiration);
        MIREL_FUZZ_CHECK(parsed ? cache.GetExpirationTime() == static_cast<int64_t>(expiration) : cache.GetExpirationTime() >= before,
                         "expiration %lld from a cache \"__info\" that %s", static_cast<long long>(cache.GetExpirationTime()),
                         parsed ? "parsed to another" : "did not parse");
    }

    CachingManager manager;
    manager.Initialize();
    Cache& cache = *manager.GetCurrentCache();
    cache.WaitForScan();

    for (const std::string& name : Names(FuzzFolder()))
        MIREL_FUZZ_CHECK(name == "Library", "\"%s\" was written beside the library folder", name.c_str());
    for (const std::string& name : Names(Library()))
        MIREL_FUZZ_CHECK(name == "MirelCache" || name == kKeepName, "\"%s\" was written into the library folder", name.c_str());
    std::string keep;
    MIREL_FUZZ_CHECK(ReadFileToString(JoinPath(Library(), kKeepName), keep) && keep == kKeepText, "the file beside the cache root changed");
    const std::set<std::string> temp = Names(Root() + "/Temp");
    MIREL_FUZZ_CHECK(temp.empty(), "%zu unlocked temporary folders survived", temp.size());

    const std::vector<CachedItem> items = cache.GetItems();
    uint64_t total = 0;
    std::set<std::string> itemNames;
    for (size_t i = 0; i < items.size(); ++i)
    {
        const CachedItem& item = items[i];
        MIREL_FUZZ_CHECK(GetParentPath(item.path) == shared && DirectoryExists(item.path), "item %s is no folder in the cache", item.path.c_str());
        MIREL_FUZZ_CHECK(i == 0 || items[i - 1].timestamp <= item.timestamp, "items out of order at %zu", i);
        itemNames.insert(GetLastPathComponent(item.path));
        total += static_cast<uint64_t>(item.size);
    }
    MIREL_FUZZ_CHECK(total == cache.GetUsedBytes(), "used bytes %llu, items add up to %llu", static_cast<unsigned long long>(cache.GetUsedBytes()),
                     static_cast<unsigned long long>(total));
    for (const std::string& name : Names(shared))
    {
        if (!DirectoryExists(shared + "/" + name))
            continue;
        MIREL_FUZZ_CHECK(itemNames.count(name) == 1, "folder \"%s\" in the cache is not accounted", name.c_str());
        MIREL_FUZZ_CHECK(name.size() < 4 || name.compare(name.size() - 4, 4, ".old") != 0 || itemNames.count(name) == 1,
                         "an aside copy \"%s\" was left", name.c_str());
    }
    // (Unless something else lies where the cache's folder or its "__info" would be.)
    std::string info;
    uint64_t expiration = 0;
    MIREL_FUZZ_CHECK(!DirectoryExists(shared) || DirectoryExists(shared + "/__info") ||
                         (ReadFileToString(shared + "/__info", info) && ParseCacheInfo(info, expiration)),
                     "the cache \"__info\" does not read back");

    cache.SetMaximumSize(maximumSize);
    const uint64_t needed = maximumSize / 2;
    if (cache.FreeSpace(needed))
        MIREL_FUZZ_CHECK(cache.GetFreeSpace() >= needed, "freed space for %llu, %llu free", static_cast<unsigned long long>(needed),
                         static_cast<unsigned long long>(cache.GetFreeSpace()));

    // A file where the temporary or the cache folder would be leaves no place for a download.
    const std::string download = cache.GetTempFolder();
    if (download.empty() || !DirectoryExists(shared))
    {
        manager.Cleanup();
        DeletePathRecursive(Root());
        return 0;
    }
    WriteBytesToFile("data", 4, download + "/mainData");
    MIREL_FUZZ_CHECK(WriteItemInfo(download, {"mainData"}) != 0, "the item \"__info\" was not written");
    const std::string destination = cache.GetFolderPath(cache.GetItemFolderName("http://host/fuzz.mirel3d?x=1", 3), false);
    const std::string error = cache.CommitItemFolder(download, destination);
    MIREL_FUZZ_CHECK(error.empty(), "commit failed: %s", error.c_str());
    MIREL_FUZZ_CHECK(FileExists(destination + "/mainData") && !DirectoryExists(download), "the committed item is not in place");

    manager.Cleanup();
    DeletePathRecursive(Root());
    return 0;
}
