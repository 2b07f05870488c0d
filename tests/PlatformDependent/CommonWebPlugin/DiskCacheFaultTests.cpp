// A writer killed at any point of a cached download, its commit included, leaves the cache
// consistent: the item is the old copy or the new one, whole, and the next start-up cleans what
// the writer left behind.
#include "PlatformDependent/CommonWebPlugin/UncompressedFileStreamDiskCache.h"

#include "PlatformDependent/CommonWebPlugin/CachedItemInfo.h"
#include "tests/PlatformDependent/CommonWebPlugin/WebStreamTestSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

namespace
{
    const char kFaultURL[] = "http://example.invalid/fault.mirel3d";

    // Writes one copy of the item through the disk-cached stream; plain code, so that a forked
    // child can run it.
    void WriteCachedCopy(const Bytes& payload)
    {
        UncompressedFileStreamDiskCache stream(kFaultURL, 0);
        stream.SetExpectedSize(uint32_t(payload.size()));
        // Several pieces, so that a kill also lands between the files' writes.
        for (size_t at = 0; at < payload.size(); at += 4096)
            stream.Feed(payload.data() + at, std::min<size_t>(4096, payload.size() - at));
        stream.Finish();
    }

    // "A" when the folder holds copy a whole, "B" for copy b, otherwise what is wrong.
    std::string WhichCopy(const std::string& folder, const std::vector<PayloadFile>& a, const std::vector<PayloadFile>& b)
    {
        int64_t timestamp = 0;
        std::vector<std::string> names;
        if (!ReadItemInfo(folder, timestamp, &names))
            return "no readable __info";
        for (const auto* copy : { &a, &b })
        {
            std::vector<std::string> expectedNames;
            std::set<std::string> expectedEntries = { "__info" };
            for (const PayloadFile& file : *copy)
            {
                expectedNames.push_back(file.name);
                expectedEntries.insert(file.name);
            }
            if (names != expectedNames)
                continue;
            if (FolderEntries(folder) != expectedEntries)
                return "entries differ from the __info";
            for (const PayloadFile& file : *copy)
                if (ReadWholeFile(folder + "/" + file.name) != file.data)
                    return "bytes of " + file.name + " differ";
            return copy == &a ? "A" : "B";
        }
        return "the __info lists neither copy";
    }
}

TEST(DiskCacheFault, KillingTheWriterAtRandomPointsLeavesTheOldItemOrTheNewOne)
{
    CacheRootScope root;
    const std::vector<PayloadFile> a = { { "mainData", MakeData(20000, 1) }, { "level0", MakeData(3000, 2) } };
    const std::vector<PayloadFile> b = { { "mainData", MakeData(15000, 3) }, { "level0", MakeData(9000, 4) }, { "level1", MakeData(100, 5) } };
    const Bytes payloadA = BuildPayload(a);
    const Bytes payloadB = BuildPayload(b);

    GetCachingManager();
    // The kills land within the first few copies the child writes, whatever one costs here.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i)
        WriteCachedCopy(payloadA);
    const int64_t copyMicroseconds = std::max<int64_t>(1, std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count() / 3);
    const std::string item = root.Shared() + "/" + GetCachingManager().GetCurrentCache()->GetItemFolderName(kFaultURL, 0);
    ASSERT_EQ(WhichCopy(item, a, b), "A");

    std::mt19937 random(20261217);
    int seen[2] = { 0, 0 };
    for (int round = 0; round < 50; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        // No thread of this process may be running at the fork.
        CleanupCachingManager();
        int started[2];
        ASSERT_EQ(pipe(started), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 1);
            close(started[0]);
            GetCachingManager();
            if (write(started[1], "s", 1) != 1)
                _exit(1);
            for (int i = 0;; ++i)
            {
                WriteCachedCopy(i % 2 == 0 ? payloadB : payloadA);
                if (write(started[1], "c", 1) != 1)
                    _exit(1);
            }
        }
        close(started[1]);
        char signal = 0;
        ASSERT_EQ(read(started[0], &signal, 1), 1);
        // Every other round waits for the child's first copy (B) to be committed, so that kills
        // land after a commit as well as before, however slow the child's copies are here.
        if (round % 2 == 1)
        {
            ASSERT_EQ(read(started[0], &signal, 1), 1);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % (4 * copyMicroseconds)));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        close(started[0]);
        ASSERT_TRUE(WIFSIGNALED(status));

        // The next start-up: temporary folders cleaned, an interrupted replacement undone.
        Cache* cache = GetCachingManager().GetCurrentCache();
        cache->WaitForScan();
        ASSERT_TRUE(cache->IsScanDone());
        const std::string which = WhichCopy(item, a, b);
        ASSERT_TRUE(which == "A" || which == "B") << which << "; the cache holds: " << ::testing::PrintToString(FolderEntries(root.Shared())) << ", the item: " << ::testing::PrintToString(FolderEntries(item));
        ++seen[which == "A" ? 0 : 1];
        EXPECT_TRUE(FolderEntries(root.Temp()).empty());
        EXPECT_EQ(FolderEntries(root.Shared()), std::set<std::string>({ "__info", GetLastPathComponent(item) }));
        EXPECT_EQ(cache->GetItems().size(), 1u);
    }
    // Both outcomes occur: the kills landed before and after commits.
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
}
