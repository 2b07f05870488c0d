#include "PlatformDependent/CommonWebPlugin/CachingManager.h"

#include "Platform/Linux/FileLock.h"
#include "PlatformDependent/CommonWebPlugin/CachedItemInfo.h"
#include "PlatformDependent/CommonWebPlugin/Sha1Hex.h"
#include "Runtime/Utilities/StringFunctions.h"
#include "tests/PlatformDependent/CommonWebPlugin/WebStreamTestSupport.h"

#include <ctime>
#include <filesystem>
#include <fstream>

namespace
{
    const int64_t kDay = 24 * 60 * 60;

    // An item folder with files of the given sizes and an "__info" written at the given time
    // (none when timestamp is 0).
    std::string MakeItem(const std::string& cacheFolder, const std::string& name, const std::vector<size_t>& sizes, int64_t timestamp)
    {
        const std::string folder = cacheFolder + "/" + name;
        EXPECT_TRUE(CreateDirectoryRecursive(folder));
        for (size_t i = 0; i < sizes.size(); ++i)
        {
            const Bytes data(sizes[i], uint8_t(i));
            EXPECT_TRUE(WriteBytesToFile(data.data(), data.size(), folder + "/file" + std::to_string(i)));
        }
        if (timestamp != 0)
        {
            const std::string info = FormatString("-1\n%lld\n%d\n", static_cast<long long>(timestamp), int(sizes.size()));
            EXPECT_TRUE(WriteBytesToFile(info.data(), info.size(), folder + "/__info"));
        }
        return folder;
    }

    uint64_t InfoSize(size_t files, int64_t timestamp)
    {
        return FormatString("-1\n%lld\n%d\n", static_cast<long long>(timestamp), int(files)).size();
    }

    Cache& OpenedCache()
    {
        Cache* cache = GetCachingManager().GetCurrentCache();
        EXPECT_NE(cache, nullptr);
        cache->WaitForScan();
        EXPECT_TRUE(cache->IsScanDone());
        return *cache;
    }
}

TEST(CacheItemKey, FollowsTheLastPathComponentTheQueryAndTheVersion)
{
    CacheRootScope root;
    Cache& cache = OpenedCache();
    struct Case { const char* name; const char* url; int version; const char* key; };
    const Case cases[] = {
        { "last component", "http://host/a/b/level.mirel3d", 0, "level.mirel3d" },
        { "query cut", "http://host/a/level.mirel3d?token=1&x=2", 0, "level.mirel3d" },
        { "version appended", "http://host/a/level.mirel3d?x", 3, "level.mirel3d@3" },
        { "negative version", "http://host/level", -2, "level@-2" },
        { "no path", "level", 0, "level" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cache.GetItemKey(c.url, c.version), c.key);
        EXPECT_EQ(cache.GetItemFolderName(c.url, c.version), Sha1Hex(c.key, std::strlen(c.key)));
    }
    // Two URLs that differ only after "?" share a folder; two versions do not.
    EXPECT_EQ(cache.GetItemFolderName("http://a/x.mirel3d?1", 0), cache.GetItemFolderName("http://b/x.mirel3d?2", 0));
    EXPECT_NE(cache.GetItemFolderName("http://a/x.mirel3d", 0), cache.GetItemFolderName("http://a/x.mirel3d", 3));
}

TEST(CacheScan, CountsSizesAndDeletesItemsOlderThan150Days)
{
    CacheRootScope root;
    const int64_t now = std::time(nullptr);
    const std::string fresh = MakeItem(root.Shared(), "fresh", { 1000, 24 }, now - 10);
    const std::string old = MakeItem(root.Shared(), "old", { 5000 }, now - 151 * kDay);
    const std::string unreadable = MakeItem(root.Shared(), "unreadable", { 300 }, 0);
    const std::string nearlyOld = MakeItem(root.Shared(), "nearly-old@7", { 70 }, now - 149 * kDay);
    ASSERT_TRUE(CreateDirectoryRecursive(fresh + "/sub"));
    const Bytes nested(11, 1);
    ASSERT_TRUE(WriteBytesToFile(nested.data(), nested.size(), fresh + "/sub/nested"));

    Cache& cache = OpenedCache();
    EXPECT_FALSE(DirectoryExists(old));
    EXPECT_TRUE(DirectoryExists(fresh));
    EXPECT_TRUE(DirectoryExists(unreadable));
    EXPECT_EQ(cache.GetUsedBytes(), 1000 + 24 + 11 + InfoSize(2, now - 10) + 300 + 70 + InfoSize(1, now - 149 * kDay));

    // Oldest first: the unreadable one counts as time 0.
    const std::vector<CachedItem> items = cache.GetItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].path, unreadable);
    EXPECT_EQ(items[0].timestamp, 0);
    EXPECT_EQ(items[1].path, nearlyOld);
    EXPECT_EQ(items[1].version, 7);
    EXPECT_EQ(items[2].path, fresh);

    // A folder a commit accounts again (it was committed while the scan ran) counts once.
    const uint64_t used = cache.GetUsedBytes();
    cache.AddItem(fresh, 1035);
    EXPECT_EQ(cache.GetUsedBytes(), used);
    EXPECT_EQ(cache.GetItems().size(), 3u);

    // The scan wrote the cache's "__info" with the oldest timestamp.
    std::string info;
    ASSERT_TRUE(ReadFileToString(root.Shared() + "/__info", info));
    EXPECT_EQ(info, FormatCacheInfo(uint64_t(cache.GetExpirationTime()), 0));
}

TEST(CacheEviction, SkipsLockedFoldersAndNeverEvictsWithoutALimit)
{
    CacheRootScope root;
    const int64_t now = std::time(nullptr);
    const std::string oldest = MakeItem(root.Shared(), "oldest", { 4000 }, now - 300);
    const std::string middle = MakeItem(root.Shared(), "middle", { 4000 }, now - 200);
    const std::string newest = MakeItem(root.Shared(), "newest", { 4000 }, now - 100);
    Cache& cache = OpenedCache();
    const uint64_t used = cache.GetUsedBytes();

    // No limit: nothing goes.
    EXPECT_TRUE(cache.FreeSpace(1u << 30));
    EXPECT_EQ(cache.GetItems().size(), 3u);

    // A reader holds the oldest item's file locked: eviction passes it and takes the middle one.
    const int lock = FileLock::CreateLocked((oldest + "/file0").c_str());
    ASSERT_GE(lock, 0);
    cache.SetMaximumSize(used);
    EXPECT_TRUE(cache.FreeSpace(3000));
    EXPECT_TRUE(DirectoryExists(oldest));
    EXPECT_FALSE(DirectoryExists(middle));
    EXPECT_TRUE(DirectoryExists(newest));

    // More than the unlocked items can give: false, and the locked one is still there.
    EXPECT_FALSE(cache.FreeSpace(used));
    EXPECT_TRUE(DirectoryExists(oldest));
    EXPECT_FALSE(DirectoryExists(newest));
    FileLock::Release(lock);
}

// Items past 2 GiB (a container's sizes reach 4 GiB) are accounted at their whole size and
// taken back whole when evicted, whether the scan found them or a download added them. The big
// file is sparse: it takes no disk space.
TEST(CacheEviction, ItemsLargerThan2GiBAreTakenBackWhole)
{
    const uint64_t kBig = 3ull << 30;
    struct Case
    {
        const char* name;
        bool scanned;   // false: added as a finished download adds it
    };
    const Case cases[] = { { "found by the scan", true }, { "added by a download", false } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CacheRootScope root;
        const int64_t now = std::time(nullptr);
        const std::string big = MakeItem(root.Shared(), "big", {}, now - 300);
        std::error_code error;
        { std::ofstream create(big + "/file0", std::ios::binary); }
        std::filesystem::resize_file(big + "/file0", kBig, error);
        ASSERT_FALSE(error) << error.message();
        const std::string small = MakeItem(root.Shared(), "small", { 4000 }, now - 100);
        const uint64_t bigSize = kBig + InfoSize(0, now - 300);
        const uint64_t smallSize = 4000 + InfoSize(1, now - 100);

        Cache* cache = &OpenedCache();
        if (!c.scanned)
        {
            // The same folders, now accounted by the commits of two downloads.
            GetCachingManager().InitCache("Empty", Cache::kUnlimitedSize, false);
            cache = &OpenedCache();
            cache->AddItem(big, bigSize);
            cache->AddItem(small, smallSize);
        }
        ASSERT_EQ(cache->GetUsedBytes(), bigSize + smallSize);
        const std::vector<CachedItem> items = cache->GetItems();
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0].path, big);
        EXPECT_EQ(items[0].size, bigSize);

        cache->SetMaximumSize(bigSize + smallSize);
        EXPECT_TRUE(cache->FreeSpace(1));
        EXPECT_FALSE(DirectoryExists(big));
        EXPECT_TRUE(DirectoryExists(small));
        EXPECT_EQ(cache->GetUsedBytes(), smallSize) << "no phantom bytes left counted";
        EXPECT_EQ(cache->GetFreeSpace(), bigSize);
    }
}

TEST(CachingManager, CleansTheTemporaryFoldersAtStartUp)
{
    CacheRootScope root;
    ASSERT_TRUE(CreateDirectoryRecursive(root.Temp() + "/nolock"));
    ASSERT_TRUE(CreateDirectoryRecursive(root.Temp() + "/unlocked"));
    ASSERT_TRUE(CreateDirectoryRecursive(root.Temp() + "/locked"));
    ASSERT_TRUE(WriteBytesToFile("x", 1, root.Temp() + "/nolock/data"));
    ASSERT_TRUE(WriteBytesToFile("", 0, root.Temp() + "/unlocked/__lock"));
    const int lock = FileLock::CreateLocked((root.Temp() + "/locked/__lock").c_str());
    ASSERT_GE(lock, 0);

    GetCachingManager();
    EXPECT_EQ(FolderEntries(root.Temp()), std::set<std::string>({ "locked" }));
    FileLock::Release(lock);
}

TEST(CachingManager, InitCacheRefreshesTheExpiryAndOpenReadsIt)
{
    CacheRootScope root;
    ASSERT_TRUE(CreateDirectoryRecursive(root.Shared()));
    const std::string stale = FormatCacheInfo(5, 77);
    ASSERT_TRUE(WriteBytesToFile(stale.data(), stale.size(), root.Shared() + "/__info"));

    const int64_t before = std::time(nullptr);
    Cache& cache = OpenedCache();   // Initialize: InitCache("Shared") rewrites, Open reads back
    const int64_t after = std::time(nullptr);
    EXPECT_GE(cache.GetExpirationTime(), before + Cache::kExpirationPeriod);
    EXPECT_LE(cache.GetExpirationTime(), after + Cache::kExpirationPeriod);
    EXPECT_EQ(cache.GetName(), "Shared");
    EXPECT_EQ(cache.GetMaximumSize(), Cache::kUnlimitedSize);

    // A cache whose folder does not exist gets no "__info" and keeps now + the period.
    GetCachingManager().InitCache("Other", 1000, true);
    Cache& other = OpenedCache();
    EXPECT_FALSE(FileExists(root.Root() + "/Other/__info"));
    EXPECT_EQ(other.GetMaximumSize(), 1000u);
    EXPECT_GE(other.GetExpirationTime(), before + Cache::kExpirationPeriod);
}

TEST(CachedItemInfo, WritesTheFormatAndReadsItBack)
{
    TempFolder folder;
    const int64_t before = std::time(nullptr);
    const size_t written = WriteItemInfo(folder.Path(), { "mainData", "sharedassets0.assets" });
    std::string text;
    ASSERT_TRUE(ReadFileToString(folder / "__info", text));
    EXPECT_EQ(written, text.size());
    int64_t timestamp = 0;
    std::vector<std::string> names;
    ASSERT_TRUE(ReadItemInfo(folder.Path(), timestamp, &names));
    EXPECT_GE(timestamp, before);
    EXPECT_EQ(text, FormatString("-1\n%lld\n2\nmainData\nsharedassets0.assets\n", static_cast<long long>(timestamp)));
    EXPECT_EQ(names, std::vector<std::string>({ "mainData", "sharedassets0.assets" }));
    EXPECT_FALSE(FileExists(folder / "__info.tmp"));
}

TEST(CachedItemInfo, RefusesWhatTheWriterNeverWrites)
{
    struct Case { const char* name; std::string text; bool timestampOnly; bool names; };
    const Case cases[] = {
        { "well formed", "-1\n1700000000\n2\na\nb\n", true, true },
        { "any negative marker", "-7\n5\n0\n", true, true },
        { "positive marker", "1\n5\n0\n", false, false },
        { "missing line end", "-1\n5", false, false },
        { "timestamp not a number", "-1\n5x\n0\n", false, false },
        { "number too long", "-1\n12345678901234567890\n0\n", false, false },
        { "fewer names than counted", "-1\n5\n3\na\nb\n", true, false },
        { "negative count", "-1\n5\n-1\n", true, false },
        { "empty", "", false, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int64_t timestamp = 0;
        std::vector<std::string> names;
        EXPECT_EQ(ParseItemInfo(c.text, timestamp, nullptr), c.timestampOnly);
        EXPECT_EQ(ParseItemInfo(c.text, timestamp, &names), c.names);
        if (!c.names)
        {
            EXPECT_TRUE(names.empty());
        }
    }
    uint64_t expiration = 0;
    EXPECT_TRUE(ParseCacheInfo(FormatCacheInfo(123, 4), expiration));
    EXPECT_EQ(expiration, 123u);
    EXPECT_FALSE(ParseCacheInfo("-5\n1\n0\n", expiration));
    EXPECT_FALSE(ParseCacheInfo("abc", expiration));
}

TEST(CacheCommit, AnInterruptedReplacementLeavesTheOldItemOrTheNewOne)
{
    CacheRootScope root;
    const int64_t now = std::time(nullptr);
    // Interrupted after the old copy went aside, before the new one was in place: the scan puts
    // the old copy back. Interrupted after the new one was in place: the aside copy goes.
    const std::string restored = MakeItem(root.Shared(), "item1", { 10 }, now);
    ASSERT_EQ(std::rename(restored.c_str(), (restored + ".old").c_str()), 0);
    const std::string replaced = MakeItem(root.Shared(), "item2", { 20 }, now);
    MakeItem(root.Shared(), "item2.old", { 30 }, now - 5);
    // A file where the aside copy's item would go back: the copy cannot, and goes.
    std::ofstream(root.Shared() + "/item3") << "not a folder";
    MakeItem(root.Shared(), "item3.old", { 40 }, now - 5);

    Cache& cache = OpenedCache();
    EXPECT_EQ(FolderEntries(root.Shared()), std::set<std::string>({ "__info", "item1", "item2", "item3" }));
    EXPECT_FALSE(DirectoryExists(root.Shared() + "/item3"));
    EXPECT_EQ(GetFileLength(restored + "/file0"), 10u);
    EXPECT_EQ(GetFileLength(replaced + "/file0"), 20u);
    EXPECT_EQ(cache.GetItems().size(), 2u);

    // A commit over an existing item replaces it and keeps nothing aside.
    const std::string temporary = cache.GetTempFolder();
    ASSERT_FALSE(temporary.empty());
    ASSERT_TRUE(WriteBytesToFile("new", 3, temporary + "/file0"));
    EXPECT_EQ(cache.CommitItemFolder(temporary, replaced), "");
    EXPECT_EQ(GetFileLength(replaced + "/file0"), 3u);
    EXPECT_FALSE(DirectoryExists(replaced + ".old"));
    EXPECT_FALSE(DirectoryExists(temporary));
    EXPECT_EQ(cache.GetItems().size(), 1u) << "the replaced copy is no longer accounted";

    // A failing move puts the old copy back.
    EXPECT_EQ(cache.CommitItemFolder(root.Temp() + "/missing", replaced), "Couldn't move cache data into place.");
    EXPECT_EQ(GetFileLength(replaced + "/file0"), 3u);
    EXPECT_FALSE(DirectoryExists(replaced + ".old"));
}
