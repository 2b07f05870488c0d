#pragma once
// The download cache: downloaded containers requested for caching are kept unpacked on disk, one
// folder per item, so that a later request needs no download.
//
// Layout under the cache root (the library folder's "MirelCache"):
//   Temp/<32 hex digits>/   a download in progress (its "__lock" is held while it is written)
//   Shared/__info           the cache's "__info" (CachedItemInfo.h)
//   Shared/<40 hex digits>/ one item: the container's files and the item's "__info"
// An item folder is named by the SHA-1 hex of its key (GetItemFolderName). A new copy of an item
// is moved into place by CommitCachedItem, which never leaves half an item behind.
//
// Threads: the cache's scanning thread and the download workers call AddItem and FreeSpace;
// both take the cache mutex around the used bytes and the items.
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

struct CachedItem
{
    std::string path;        // the item folder
    uint64_t size = 0;       // bytes of all files below it (items may pass 4 GiB)
    int32_t version = 0;     // the number after the last "@" of the folder name, 0 when none
    int32_t timestamp = 0;   // from its "__info" (0 when unreadable)
    bool operator<(const CachedItem& other) const { return timestamp < other.timestamp; }
};

class Cache
{
public:
    enum { kExpirationPeriod = 12960000 };   // 150 days, in seconds
    static constexpr uint64_t kUnlimitedSize = 0x7FFFFFFFFFFFFFFFull;

    Cache() = default;
    // Stops and joins the scanning thread.
    ~Cache();
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;

    // Sets the name and the expiration (now + kExpirationPeriod, or the first line of the cache's
    // "__info" when present). With scan, resets the used bytes and items and starts the scanning
    // thread; otherwise marks the scan done.
    void Open(const std::string& name, bool scan);

    // A new, created temporary download folder; empty when there is no cache root or it cannot
    // be created.
    std::string GetTempFolder();
    // Cache folder + "/" + relativePath; with create the folder tree is created and an empty
    // path returned when that fails.
    std::string GetFolderPath(const std::string& relativePath, bool create);
    std::string GetCacheFolder() const;
    // The item key of a download: the last path component of url cut before the first "?",
    // then the player settings' absolute URL when the cache is URL-scoped, then "@<version>" when version is not 0.
    std::string GetItemKey(const std::string& url, int version) const;
    // Sha1Hex of the item key.
    std::string GetItemFolderName(const std::string& url, int version) const;

    // Evicts unlocked items, oldest first, while maximum - used < needed. True when there is room.
    bool FreeSpace(uint64_t needed);
    // Accounts an item folder (deleting it instead when its "__info" is older than the
    // expiration period).
    void AddItem(const std::string& folder, uint64_t size);
    // Writes the cache's "__info" when the cache folder exists; refresh first sets the
    // expiration to now + kExpirationPeriod.
    void WriteInfo(bool refresh);

    // Moves the finished temporary folder into place as destination, replacing an existing copy:
    // the old copy is first renamed aside (destination + ".old"), then the new one renamed into
    // place, then the old one deleted; a scan restores an aside copy whose item is missing. An
    // interruption at any point leaves the old item or the new one. Returns the error text of
    // the failure, empty on success.
    std::string CommitItemFolder(const std::string& temporaryFolder, const std::string& destination);

    void SetMaximumSize(uint64_t size) { m_MaximumSize = size; }
    uint64_t GetMaximumSize() const { return m_MaximumSize; }
    void SetURLScoped(bool scoped) { m_URLScoped = scoped; }
    uint64_t GetUsedBytes();
    // maximum - used, 0 when used has passed the maximum.
    uint64_t GetFreeSpace();
    int64_t GetExpirationTime() const { return m_ExpirationTime; }
    const std::string& GetName() const { return m_Name; }
    bool IsScanDone() const { return m_ScanDone.load(std::memory_order_acquire); }
    // Stops the scanning thread and joins it.
    void StopScan();
    // Joins the scanning thread once it has finished on its own.
    void WaitForScan();
    // The items, oldest first (a copy, under the mutex).
    std::vector<CachedItem> GetItems();

private:
    static int ScanEntry(void* self);
    void Scan();
    // A folder "<x>.old" left by an interrupted commit: deleted when "<x>" exists, else renamed
    // back to "<x>". Returns the folder to account, empty when there is none.
    std::string RecoverAsideFolder(const std::string& folder);

    bool m_URLScoped = false;
    std::string m_Name;
    int64_t m_ExpirationTime = 0;
    uint64_t m_UsedBytes = 0;                   // under m_Mutex
    uint64_t m_MaximumSize = kUnlimitedSize;
    std::multiset<CachedItem> m_Items;          // under m_Mutex; equal timestamps keep insertion order
    Mutex m_Mutex;
    Thread m_ScanThread;
    std::atomic<bool> m_StopScan { false };
    std::atomic<bool> m_ScanDone { false };
};

class CachingManager
{
public:
    CachingManager() = default;
    ~CachingManager();
    CachingManager(const CachingManager&) = delete;
    CachingManager& operator=(const CachingManager&) = delete;

    // Clears any previous cache, opens the cache "Shared" with unlimited size, not URL-scoped,
    // then cleans the temporary folders (every entry of "Temp" whose "__lock" is missing or not
    // locked is deleted).
    void Initialize();
    // Replaces the current cache by a new one. When the named cache folder exists, its "__info"
    // is rewritten with a refreshed expiration and oldest-item timestamp 0; then the maximum size
    // and the URL-scoped flag are set and the cache opens with a background scan.
    void InitCache(const std::string& name, uint64_t maximumSize, bool urlScoped);
    // Stops the scan and frees the cache.
    void Cleanup();

    // Null before Initialize.
    Cache* GetCurrentCache() { return m_Cache; }
    bool IsInitialized() const { return m_Initialized; }

    // GetLibraryDirectoryPath() + "/MirelCache"; empty when the library folder is unknown.
    static std::string GetCacheRoot();
    static void CleanTemporaryFolders();

private:
    Cache* m_Cache = nullptr;
    bool m_Initialized = false;
};

// The manager, created and initialised on first use (usually from a download worker; creation
// is guarded, since two workers may ask at once).
CachingManager& GetCachingManager();
// Stops and frees the manager (engine shutdown, tests).
void CleanupCachingManager();
