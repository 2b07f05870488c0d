/*
 * Keeps unpacked downloads on disk and tracks them in memory as a used-byte total and a set of
 * items ordered by age. GetCachingManager creates the manager, which opens one Cache; Open starts
 * a thread that repairs interrupted replacements, measures the item folders and passes them to
 * AddItem. A finished download goes from its GetTempFolder folder into place through
 * CommitItemFolder, while FreeSpace evicts old items to make room. Folder moves, evictions and
 * accounting share m_Mutex, since the scan runs beside the download workers.
 */
#include "PlatformDependent/CommonWebPlugin/CachingManager.h"

#include "Platform/Foundation/ApplicationFolders.h"
#include "PlatformDependent/CommonWebPlugin/CachedItemInfo.h"
#include "PlatformDependent/CommonWebPlugin/Sha1Hex.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/StringFunctions.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace
{
    const char kCacheRootName[] = "MirelCache";
    const char kTempFolderName[] = "Temp";
    const char kSharedCacheName[] = "Shared";
    const char kAsideSuffix[] = ".old";

    CachingManager* gCachingManager = nullptr;

    int64_t Now() { return static_cast<int64_t>(std::time(nullptr)); }

    // Total bytes of the regular files below path, counted recursively. A folder that a commit
    // moves away while it is counted counts what was listed of it.
    uint64_t FolderSize(const std::string& path)
    {
        std::set<std::string> entries;
        if (!DirectoryExists(path) || !ListDirectoryEntries(path, entries))
            return GetFileLength(path);
        uint64_t size = 0;
        for (const std::string& entry : entries)
            size += DirectoryExists(entry) ? FolderSize(entry) : GetFileLength(entry);
        return size;
    }

    // Both paths have to lie on one file system, as a rename does not copy data; here Temp and the
    // caches share one root.
    bool RenamePath(const std::string& from, const std::string& to)
    {
        return std::rename(MakeAbsolutePath(from).c_str(), MakeAbsolutePath(to).c_str()) == 0;
    }
}

// ---- Cache ----------------------------------------------------------------------------------

Cache::~Cache()
{
    StopScan();
}

void Cache::StopScan()
{
    // The flag goes up before the join, which would otherwise last until the whole cache is
    // measured. Scan looks at it between items, so a folder being measured is still finished.
    m_StopScan.store(true, std::memory_order_release);
    m_ScanThread.WaitForExit(true);
}

void Cache::WaitForScan()
{
    m_ScanThread.WaitForExit(false);
}

std::string Cache::GetCacheFolder() const
{
    const std::string root = CachingManager::GetCacheRoot();
    if (root.empty())
        return std::string();
    return root + "/" + m_Name;
}

void Cache::Open(const std::string& name, bool scan)
{
    // A running scan reads m_Name and changes the items, so it has to end before either is reset.
    StopScan();
    m_Name = name;
    m_ExpirationTime = Now() + kExpirationPeriod;
    const std::string folder = GetCacheFolder();
    std::string text;
    uint64_t expiration = 0;
    if (!folder.empty() && ReadFileToString(JoinPath(folder, kCacheInfoFileName), text) && ParseCacheInfo(text, expiration))
        m_ExpirationTime = static_cast<int64_t>(expiration);

    if (!scan)
    {
        m_ScanDone.store(true, std::memory_order_release);
        return;
    }
    {
        std::lock_guard<Mutex> lock(m_Mutex);
        m_UsedBytes = 0;
        m_Items.clear();
    }
    // Both flags are set before the thread runs: StopScan leaves m_StopScan true, which would end
    // the new scan at its first item, and a later reset of m_ScanDone could overwrite the thread's
    // own true.
    m_ScanDone.store(false, std::memory_order_release);
    m_StopScan.store(false, std::memory_order_release);
    m_ScanThread.SetName("MirelCacheScan");
    if (!m_ScanThread.Run(&Cache::ScanEntry, this))
        m_ScanDone.store(true, std::memory_order_release);
}

int Cache::ScanEntry(void* self)
{
    static_cast<Cache*>(self)->Scan();
    return 0;
}

std::string Cache::RecoverAsideFolder(const std::string& folder)
{
    if (!EndsWith(folder, kAsideSuffix))
        return folder;
    // sizeof counts the terminating zero, so 5 - 1 = 4 characters go: "Shared/ab.old" gives
    // "Shared/ab".
    const std::string item = folder.substr(0, folder.size() - (sizeof(kAsideSuffix) - 1));
    std::lock_guard<Mutex> lock(m_Mutex);   // a commit moves folders under the same mutex
    // The listing was made without the mutex, so a commit may have removed the copy since.
    if (!DirectoryExists(folder))
        return std::string();
    // A commit moves the new copy in only after the old one is aside, so when both exist the item
    // is the newer.
    if (DirectoryExists(item))
    {
        DeletePathRecursive(folder);
        return std::string();
    }
    if (!RenamePath(folder, item))
    {
        // Something that is no folder holds the item's name: the copy cannot go back into place,
        // and left aside it would be a folder the cache does not account.
        DeletePathRecursive(folder);
        return std::string();
    }
    LogPrintf("Restored cached item %s from an interrupted replacement\n", item.c_str());
    return item;
}

void Cache::Scan()
{
    std::set<std::string> entries;
    ListDirectoryEntries(GetCacheFolder(), entries);
    // Aside copies first, so that an item they restore is counted once.
    std::set<std::string> items;
    for (const std::string& entry : entries)
    {
        if (!DirectoryExists(entry))
            continue;
        const std::string item = RecoverAsideFolder(entry);
        if (!item.empty())
            items.insert(item);
    }
    for (const std::string& item : items)
    {
        // A stopped scan still writes the info and reports itself done below, with the items added
        // so far.
        if (m_StopScan.load(std::memory_order_acquire))
            break;
        AddItem(item, FolderSize(item));
    }
    std::lock_guard<Mutex> lock(m_Mutex);
    // WriteInfo locks m_Mutex again, so this needs a mutex that its owner can lock twice.
    WriteInfo(false);
    m_ScanDone.store(true, std::memory_order_release);
}

std::string Cache::GetTempFolder()
{
    const std::string root = CachingManager::GetCacheRoot();
    if (root.empty())
        return std::string();
    // A fresh GUID gives each download its own folder. The caller has to hold the "__lock" in it,
    // since CleanTemporaryFolders deletes entries without a held one.
    const std::string folder = JoinPath(JoinPath(root, kTempFolderName), GUIDToString(GenerateGUID()));
    if (!CreateDirectoryRecursive(folder))
        return std::string();
    return folder;
}

std::string Cache::GetFolderPath(const std::string& relativePath, bool create)
{
    const std::string folder = GetCacheFolder();
    if (folder.empty())
        return std::string();
    const std::string path = relativePath.empty() ? folder : folder + "/" + relativePath;
    if (create && !CreateDirectoryRecursive(path))
        return std::string();
    return path;
}

// For "data/level.web?x=1" and version 3 the key is "level.web@3" when the cache is not
// URL-scoped. Item folders are named by a hash of this key, so a change to its format makes
// existing items impossible to find.
std::string Cache::GetItemKey(const std::string& url, int version) const
{
    std::string key = GetLastPathComponent(url);
    const size_t query = key.find('?');
    if (query != std::string::npos)
        key.erase(query);
    if (m_URLScoped)
    {
        const PlayerSettings* settings = GetPlayerSettingsPtr();
        if (settings != nullptr)
            key += settings->GetAbsoluteURL();
    }
    if (version != 0)
        key += FormatString("@%d", version);
    return key;
}

std::string Cache::GetItemFolderName(const std::string& url, int version) const
{
    const std::string key = GetItemKey(url, version);
    return Sha1Hex(key.data(), key.size());
}

void Cache::AddItem(const std::string& folder, uint64_t size)
{
    int64_t timestamp = 0;
    if (!ReadItemInfo(folder, timestamp, nullptr))
        timestamp = 0;   // unreadable: never expires
    // Strictly older than 150 days: with now at 2000000000, an item from 1987039999 is deleted and
    // one from 1987040000 stays.
    if (timestamp > 0 && timestamp < Now() - kExpirationPeriod)
    {
        DeletePathRecursive(folder);
        return;
    }

    CachedItem item;
    item.path = folder;
    item.size = size;   // the same value the used bytes grow by, so that eviction takes back all of it
    // Times past the 32-bit range are capped instead of wrapping to a negative number, which would
    // sort the newest items as the oldest: 3000000000 becomes 2147483647.
    item.timestamp = timestamp > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(timestamp);
    const std::string name = GetLastPathComponent(folder);
    const size_t at = name.rfind('@');
    if (at != std::string::npos)
        item.version = static_cast<int32_t>(StringToInt(name.c_str() + at + 1));

    std::lock_guard<Mutex> lock(m_Mutex);
    // The scan and a commit may both find a folder that was committed while the scan ran; it is
    // counted once.
    for (const CachedItem& existing : m_Items)
        if (existing.path == folder)
            return;
    m_UsedBytes += size;
    m_Items.insert(item);
}

// Items with an unreadable time (0) sort first and so go first. With maximum 100, used 80 and
// needed 30, removing an item of 15 leaves 65 used and 35 free, and the loop ends. The mutex is
// held throughout, so no commit moves a folder between its checks and its deletion.
bool Cache::FreeSpace(uint64_t needed)
{
    std::lock_guard<Mutex> lock(m_Mutex);
    // Used bytes may exceed the maximum; testing that first keeps the unsigned subtraction from
    // wrapping to a huge amount of room.
    auto hasRoom = [&] { return m_UsedBytes <= m_MaximumSize && m_MaximumSize - m_UsedBytes >= needed; };
    for (auto it = m_Items.begin(); !hasRoom() && it != m_Items.end();)
    {
        // A folder that is gone only frees its accounting; a locked one is in use and stays.
        const bool gone = !DirectoryExists(it->path);
        // An item whose deletion fails keeps its accounting, as its bytes may still be on disk.
        if (gone || (!IsPathInUse(it->path) && DeletePathRecursive(it->path)))
        {
            m_UsedBytes -= m_UsedBytes < it->size ? m_UsedBytes : it->size;
            it = m_Items.erase(it);
        }
        else
            ++it;
    }
    return hasRoom();
}

void Cache::WriteInfo(bool refresh)
{
    std::lock_guard<Mutex> lock(m_Mutex);
    const std::string folder = GetCacheFolder();
    if (folder.empty() || !DirectoryExists(folder))
        return;
    if (refresh)
        m_ExpirationTime = Now() + kExpirationPeriod;
    const uint64_t oldest = m_Items.empty() ? 0 : uint64_t(m_Items.begin()->timestamp);
    const std::string text = FormatCacheInfo(uint64_t(m_ExpirationTime), oldest);
    const std::string path = JoinPath(folder, kCacheInfoFileName);
    const std::string temporary = path + ".tmp";
    if (!WriteBytesToFile(text.data(), text.size(), temporary) || !RenamePath(temporary, path))
        DeletePathRecursive(temporary);
}

// The new folder is not accounted here; that is left to AddItem after a successful commit. The
// mutex keeps RecoverAsideFolder from taking the aside copy for a leftover between the two
// renames.
std::string Cache::CommitItemFolder(const std::string& temporaryFolder, const std::string& destination)
{
    std::lock_guard<Mutex> lock(m_Mutex);
    const std::string aside = destination + kAsideSuffix;
    // A copy left aside by an earlier interrupted commit is older than the one in place (or the
    // only one, which the move below puts aside again).
    if (DirectoryExists(aside))
    {
        if (DirectoryExists(destination) && !DeletePathRecursive(aside))
            return "Couldn't remove existing cached file.";
    }
    const bool replacing = DirectoryExists(destination);
    if (replacing && !RenamePath(destination, aside))
        return "Couldn't remove existing cached file.";
    if (!RenamePath(temporaryFolder, destination))
    {
        // Puts the old copy back. Its entry in m_Items is still there, since the accounting
        // changes only after both renames succeed.
        if (replacing)
            RenamePath(aside, destination);
        return "Couldn't move cache data into place.";
    }
    if (replacing)
    {
        // Deleting the copy aside can only fail half way; what is left is never taken for the
        // item (the next scan deletes it, since the item exists).
        DeletePathRecursive(aside);
        // The old entry has to go, or AddItem would find the path already listed, return early and
        // leave the old size in the total.
        for (auto it = m_Items.begin(); it != m_Items.end(); ++it)
        {
            if (it->path == destination)
            {
                m_UsedBytes -= m_UsedBytes < it->size ? m_UsedBytes : it->size;
                m_Items.erase(it);
                break;
            }
        }
    }
    return std::string();
}

uint64_t Cache::GetUsedBytes()
{
    std::lock_guard<Mutex> lock(m_Mutex);
    return m_UsedBytes;
}

uint64_t Cache::GetFreeSpace()
{
    std::lock_guard<Mutex> lock(m_Mutex);
    return m_UsedBytes >= m_MaximumSize ? 0 : m_MaximumSize - m_UsedBytes;
}

std::vector<CachedItem> Cache::GetItems()
{
    std::lock_guard<Mutex> lock(m_Mutex);
    return std::vector<CachedItem>(m_Items.begin(), m_Items.end());
}

// ---- CachingManager -------------------------------------------------------------------------

CachingManager::~CachingManager()
{
    Cleanup();
}

std::string CachingManager::GetCacheRoot()
{
    const std::string library = GetLibraryDirectoryPath();
    if (library.empty())
        return std::string();
    return JoinPath(library, kCacheRootName);
}

void CachingManager::Initialize()
{
    Cleanup();
    InitCache(kSharedCacheName, Cache::kUnlimitedSize, false);
    CleanTemporaryFolders();
    m_Initialized = true;
}

void CachingManager::InitCache(const std::string& name, uint64_t maximumSize, bool urlScoped)
{
    delete m_Cache;
    m_Cache = new Cache();
    const std::string root = GetCacheRoot();
    if (!root.empty() && DirectoryExists(JoinPath(root, name)))
    {
        // Written directly, as WriteInfo needs the name that Open sets. It has to precede Open,
        // which reads the expiration back from this file; the scan later replaces the 0 with the
        // oldest item's time.
        const std::string path = JoinPath(JoinPath(root, name), kCacheInfoFileName);
        const std::string text = FormatCacheInfo(uint64_t(Now() + Cache::kExpirationPeriod), 0);
        const std::string temporary = path + ".tmp";
        if (!WriteBytesToFile(text.data(), text.size(), temporary) || !RenamePath(temporary, path))
            DeletePathRecursive(temporary);
    }
    m_Cache->SetMaximumSize(maximumSize);
    m_Cache->SetURLScoped(urlScoped);
    m_Cache->Open(name, true);
}

void CachingManager::CleanTemporaryFolders()
{
    const std::string root = GetCacheRoot();
    if (root.empty())
        return;
    std::set<std::string> entries;
    ListDirectoryEntries(JoinPath(root, kTempFolderName), entries);
    for (const std::string& entry : entries)
    {
        const std::string lock = JoinPath(entry, kCacheLockFileName);
        if (!FileExists(lock) || !IsPathInUse(lock))
            DeletePathRecursive(entry);
    }
}

void CachingManager::Cleanup()
{
    if (m_Cache != nullptr)
        m_Cache->StopScan();
    delete m_Cache;
    m_Cache = nullptr;
    m_Initialized = false;
}

CachingManager& GetCachingManager()
{
    // Download workers of two streams may ask first at the same time.
    static std::mutex creation;
    std::lock_guard<std::mutex> lock(creation);
    if (gCachingManager == nullptr)
    {
        gCachingManager = new CachingManager();
        // Runs under the lock, so a second caller waits and gets a manager whose cache is already
        // open.
        gCachingManager->Initialize();
    }
    return *gCachingManager;
}

// Does not take the creation lock, and references returned earlier end here, so the download
// workers have to be finished first. A later GetCachingManager builds a new manager.
void CleanupCachingManager()
{
    delete gCachingManager;
    gCachingManager = nullptr;
}
