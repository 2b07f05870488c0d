/*
 * Runs container downloads into a disk cache and compares what is left in its folders: a finished
 * item whole with its "__info", a failed or released download with nothing. Data goes either
 * through a web stream, which is updated until it is ready or has failed, or straight into a disk
 * stream by Feed and Finish, where errors show before the web stream falls back to memory. An
 * empty cache URL tells that fallback. Finished items are looked for under Shared and unfinished
 * ones under Temp, and the checks for leftovers wait until the stream is released.
 */
#include "PlatformDependent/CommonWebPlugin/CompressedFileStreamDiskCache.h"
#include "PlatformDependent/CommonWebPlugin/UncompressedFileStreamDiskCache.h"

#include "PlatformDependent/CommonWebPlugin/CachedItemInfo.h"
#include "tests/PlatformDependent/CommonWebPlugin/WebStreamTestSupport.h"
#include "tests/Support/LogCapture.h"

using ContainerWriter::Options;

namespace
{
    // The key under which the item is cached; the bytes themselves come from the loopback server
    // or from AddData.
    const char kBundleURL[] = "http://example.invalid/bundles/level.mirel3d?session=1";

    Options CachedOptions(bool compressed)
    {
        Options options;
        options.compressed = compressed;
        options.levelsNeeded = 1;
        return options;
    }

    std::string ItemFolder(const CacheRootScope& root, int version = 0)
    {
        // The name comes from the current cache, so the cache under test must be the one that
        // belongs to root.
        return root.Shared() + "/" + GetCachingManager().GetCurrentCache()->GetItemFolderName(kBundleURL, version);
    }

    // The cache folder's entries but its "__info" (which a scan writes once the folder exists).
    std::set<std::string> ItemFolders(const CacheRootScope& root)
    {
        std::set<std::string> entries = FolderEntries(root.Shared());
        entries.erase("__info");
        return entries;
    }

    // The item folder holds exactly the files and "__info", which lists them in order.
    void ExpectCachedItem(const std::string& folder, const std::vector<PayloadFile>& files)
    {
        std::set<std::string> expected = { "__info" };
        std::vector<std::string> names;
        for (const PayloadFile& file : files)
        {
            // An empty file gets no file on disk but is still listed in "__info", so the two
            // expectations differ for it.
            if (!file.data.empty())
                expected.insert(file.name);
            names.push_back(file.name);
        }
        // The sets must be equal, so a leftover "__lock" or a file of an earlier copy fails here
        // as well as a missing one.
        EXPECT_EQ(FolderEntries(folder), expected);
        for (const PayloadFile& file : files)
        {
            SCOPED_TRACE(file.name);
            if (!file.data.empty())
            {
                // Comparing inside EXPECT_TRUE keeps a mismatch from printing both byte arrays.
                EXPECT_TRUE(ReadWholeFile(folder + "/" + file.name) == file.data) << "bytes of " << file.name << " differ";
            }
        }
        int64_t timestamp = 0;
        std::vector<std::string> listed;
        EXPECT_TRUE(ReadItemInfo(folder, timestamp, &listed));
        EXPECT_EQ(listed, names);
    }

    // Downloads container through a cached web stream from the loopback server.
    void DownloadCached(const Bytes& container, uint32_t seed, int version = 0)
    {
        LoopbackHttpServer server({ { "/bundle", container } }, 1, seed, 40000);
        // The download uses the stream, so it is declared after it and destroyed before it.
        StreamReference stream(kBundleURL, version, 0);
        Download download(*stream, server.URL("/bundle"));
        // A failed ASSERT leaves this helper alone; the calling test goes on and fails at its own
        // checks.
        ASSERT_TRUE(UpdateUntil([&] { return stream->IsReady() || stream->HasError(); }));
        EXPECT_TRUE(download.Join());
        EXPECT_EQ(stream->GetError(), "");
        // The URL is still set only if the data went to the disk cache; after a fallback to memory
        // it is empty.
        EXPECT_EQ(stream->GetCacheURL(), kBundleURL);
    }
}

TEST(DiskCacheStream, CommitsFilesAndInfoAndRemovesTheLock)
{
    const std::vector<PayloadFile> files = { { "mainData", MakeData(300000, 1) }, { "empty", {} }, { "sharedassets0.assets", MakeData(120000, 2) } };
    for (const bool compressed : { true, false })
    {
        SCOPED_TRACE(compressed ? "MirelWeb" : "MirelRaw");
        CacheRootScope root;
        // Capturing starts before the download, so that the "cached to" message is caught.
        ConsoleCapture console;
        DownloadCached(ContainerWriter::WriteContainer(files, CachedOptions(compressed)), compressed ? 21 : 22);
        const std::string printed = console.Stop();
        const std::string folder = ItemFolder(root);
        ExpectCachedItem(folder, files);
        EXPECT_NE(printed.find(std::string(kBundleURL) + " cached to " + folder), std::string::npos) << printed;
        EXPECT_TRUE(FolderEntries(root.Temp()).empty());
        EXPECT_EQ(ItemFolders(root), std::set<std::string>({ GetLastPathComponent(folder) }));

        Cache& cache = *GetCachingManager().GetCurrentCache();
        uint64_t size = 0;
        for (const PayloadFile& file : files)
            size += file.data.size();
        // The item's "__info" counts as used space too: 300000 + 0 + 120000 bytes of files plus
        // its length.
        EXPECT_EQ(cache.GetUsedBytes(), size + GetFileLength(folder + "/__info"));
    }
}

TEST(DiskCacheStream, LevelsAreExposedOnlyWhenTheItemIsComplete)
{
    CacheRootScope root;
    const std::vector<PayloadFile> files = { { "mainData", MakeData(140000, 3) }, { "level0", MakeData(400000, 4) } };
    const Bytes container = ContainerWriter::WriteContainer(files, CachedOptions(false));
    StreamReference stream(kBundleURL, 0, 0);
    // Three whole blocks hold the first level completely.
    stream->AddData(container.data(), 3 * MirelWebStream::kBlockSize, false);
    ASSERT_TRUE(WaitForProcessed(*stream, 3 * MirelWebStream::kBlockSize));
    // The blocks are already processed, so several updates without a new level show that it is
    // held back and not just late.
    for (int i = 0; i < 5; ++i)
        UpdateAllWebStreams();
    EXPECT_EQ(stream->GetLevelsAvailable(), 0);
    EXPECT_FALSE(stream->IsReady());
    stream->AddData(container.data() + 3 * MirelWebStream::kBlockSize, container.size() - 3 * MirelWebStream::kBlockSize, true);
    ASSERT_TRUE(UpdateUntil([&] { return stream->GetLevelsAvailable() == 2; }));
    EXPECT_TRUE(stream->IsReady());
    ExpectCachedItem(ItemFolder(root), files);
}

TEST(DiskCacheStream, ReplacesAnExistingItemAndVersionsAreSeparate)
{
    CacheRootScope root;
    // The second copy lacks "old-only", so writing the new files over the old folder without
    // removing it would fail the exact comparison.
    const std::vector<PayloadFile> first = { { "mainData", MakeData(5000, 5) }, { "old-only", MakeData(700, 6) } };
    const std::vector<PayloadFile> second = { { "mainData", MakeData(9000, 7) } };
    DownloadCached(ContainerWriter::WriteContainer(first, CachedOptions(true)), 31);
    ExpectCachedItem(ItemFolder(root), first);
    DownloadCached(ContainerWriter::WriteContainer(second, CachedOptions(true)), 32);
    ExpectCachedItem(ItemFolder(root), second);
    // Version 3 of the same URL gets its own folder, and version 0 must still hold the second copy
    // afterwards.
    DownloadCached(ContainerWriter::WriteContainer(first, CachedOptions(false)), 33, 3);
    ExpectCachedItem(ItemFolder(root, 3), first);
    ExpectCachedItem(ItemFolder(root), second);
    EXPECT_EQ(ItemFolders(root), std::set<std::string>({ GetLastPathComponent(ItemFolder(root)), GetLastPathComponent(ItemFolder(root, 3)) })) << "nothing aside";
}

TEST(DiskCacheStream, ErrorsLeaveNoFolders)
{
    const std::vector<PayloadFile> files = { { "mainData", MakeData(200000, 8) } };
    const Bytes raw = ContainerWriter::WriteContainer(files, CachedOptions(false));
    // The compressed case needs more than the 256 KB decoded from the first piece. With less, the
    // cut would be met there and the stream would fall back to memory instead of failing.
    const Bytes web = ContainerWriter::WriteContainer({ { "mainData", MakeData(600000, 8) } }, CachedOptions(true));

    struct Case { const char* name; Bytes container; };
    const Case cases[] = {
        { "MirelRaw too short", Bytes(raw.begin(), raw.end() - 1000) },
        { "MirelWeb too short", Bytes(web.begin(), web.end() - 1000) },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CacheRootScope root;
        {
            StreamReference stream(kBundleURL, 0, 0);
            stream->AddData(c.container.data(), c.container.size(), true);
            // Waiting for completion too lets a wrongly accepted container fail at the next check
            // and not by running out of time.
            ASSERT_TRUE(UpdateUntil([&] { return stream->HasError() || stream->IsCompleted(); }));
            EXPECT_NE(stream->GetError(), "");
            EXPECT_EQ(stream->GetCacheURL(), kBundleURL) << "the failure came after the first piece";
        }
        // Checked after the inner scope, because the temporary folder has to be gone only once the
        // stream is released.
        EXPECT_FALSE(DirectoryExists(ItemFolder(root)));
        EXPECT_TRUE(FolderEntries(root.Temp()).empty());
    }
}

TEST(DiskCacheStream, FirstPieceFailureFallsBackToAMemoryStream)
{
    CacheRootScope root;
    GetCachingManager().InitCache("Shared", 1000, false);   // far too small
    const std::vector<PayloadFile> files = MakeSampleFiles();
    for (const bool compressed : { true, false })
    {
        SCOPED_TRACE(compressed ? "MirelWeb" : "MirelRaw");
        // The real checksum is passed here, so bytes lost or fed twice in the switch to memory
        // would end in an error.
        StreamReference stream(kBundleURL, 0, FilesCrc(files));
        const Bytes container = ContainerWriter::WriteContainer(files, CachedOptions(compressed));
        stream->AddData(container.data(), container.size(), true);
        ASSERT_TRUE(UpdateUntil([&] { return stream->IsReady() || stream->HasError(); }));
        EXPECT_EQ(stream->GetError(), "");
        EXPECT_EQ(stream->GetCacheURL(), "");
        // Declared last, so the lock is released before the stream reference is dropped.
        std::lock_guard<Mutex> lock(GetWebStreamLock());
        EXPECT_EQ(stream->GetFileStream()->GetKind(), compressed ? kFileStreamCompressedMemory : kFileStreamUncompressedMemory);
    }
    EXPECT_FALSE(DirectoryExists(ItemFolder(root)));
    EXPECT_TRUE(FolderEntries(root.Temp()).empty());
}

TEST(DiskCacheStream, FirstPieceErrorsOfTheDiskStreams)
{
    // Straight on the disk streams: what the web stream sees before it falls back.
    const Bytes payload = BuildPayload(MakeSampleFiles());
    std::vector<PayloadFile> manyNames;
    // The names are 91 to 94 characters long and take 280890 bytes together, which is above 262144
    // even before offsets and sizes are added.
    for (int i = 0; i < 3000; ++i)
        manyNames.push_back({ std::string(90, 'n') + std::to_string(i), Bytes(1, 1) });
    const Bytes longDirectory = BuildPayload(manyNames);   // more than the first 256 KB decoded

    // A firstPiece of 0 feeds the whole payload, and the compressed cases do not use the field.
    // The 30 bytes of the first case cannot hold the directory, as its three names alone have 34
    // characters.
    struct Case { const char* name; bool compressed; Bytes payload; size_t firstPiece; uint64_t maximum; std::string error; };
    const Case cases[] = {
        { "raw: directory cut by the first piece", false, payload, 30, Cache::kUnlimitedSize, "Invalid Mirel Web File (Can't read Directory)." },
        { "web: directory beyond the first chunk", true, longDirectory, 0, Cache::kUnlimitedSize, "Invalid Mirel Web File (Can't read Directory)." },
        { "raw: no room", false, payload, 0, 1000, "Not enough space in cache to write file." },
        { "web: no room", true, payload, 0, 1000, "Not enough space in cache to write file." },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CacheRootScope root;
        GetCachingManager().InitCache("Shared", c.maximum, false);
        std::string temporary;
        {
            std::unique_ptr<FileStream> stream;
            if (c.compressed)
            {
                auto* disk = new CompressedFileStreamDiskCache(kBundleURL, 0);
                // Kept in a variable outside the scope, since the folder is checked again after
                // the stream is destroyed.
                temporary = disk->GetTemporaryFolder();
                stream.reset(disk);
                const Bytes compressed = LzmaCompress(c.payload);
                stream->Feed(compressed.data(), compressed.size());
            }
            else
            {
                auto* disk = new UncompressedFileStreamDiskCache(kBundleURL, 0);
                disk->SetExpectedSize(uint32_t(c.payload.size()));
                temporary = disk->GetTemporaryFolder();
                stream.reset(disk);
                stream->Feed(c.payload.data(), c.firstPiece != 0 ? c.firstPiece : c.payload.size());
            }
            EXPECT_EQ(stream->GetError(), c.error);
            EXPECT_EQ(FolderEntries(temporary), std::set<std::string>({ "__lock" })) << "nothing is written";
            // Finishing after a failure must neither commit the item nor replace the first error.
            stream->Finish();
            EXPECT_EQ(stream->GetError(), c.error);
        }
        EXPECT_FALSE(DirectoryExists(temporary));
        EXPECT_FALSE(DirectoryExists(ItemFolder(root)));
    }
}

TEST(DiskCacheStream, RefusesNamesThatLeadOutsideTheCache)
{
    const char* names[] = { "../escaped", "sub/../../escaped", "/tmp/mirel-escaped-absolute", "", "a/../../../escaped" };
    for (const char* name : names)
    {
        SCOPED_TRACE(name);
        CacheRootScope root;
        // The bad name comes second, so the check for a lone "__lock" also shows that the valid
        // "mainData" before it was not written.
        const std::vector<PayloadFile> files = { { "mainData", MakeData(100, 9) }, { name, MakeData(64, 10) } };
        const Bytes payload = BuildPayload(files);
        auto* disk = new UncompressedFileStreamDiskCache(kBundleURL, 0);
        std::unique_ptr<FileStream> stream(disk);
        const std::string temporary = disk->GetTemporaryFolder();
        disk->SetExpectedSize(uint32_t(payload.size()));
        stream->Feed(payload.data(), payload.size());
        stream->Finish();
        EXPECT_EQ(stream->GetError(), "Invalid Mirel Web File (a file name in the directory leads outside the cache folder).");
        EXPECT_EQ(FolderEntries(temporary), std::set<std::string>({ "__lock" }));
        // From a folder inside Temp, "../escaped" and "sub/../../escaped" lead to Temp/escaped,
        // while "a/../../../escaped" climbs one level further, to the root.
        EXPECT_FALSE(FileExists(root.Root() + "/Temp/escaped"));
        EXPECT_FALSE(FileExists(root.Root() + "/escaped"));
        EXPECT_FALSE(FileExists("/tmp/mirel-escaped-absolute"));
        // The direct stream is released before a web stream opens the same item.
        stream.reset();

        // Through the web stream the download goes on in memory; nothing is written to disk.
        StreamReference web(kBundleURL, 0, 0);
        const Bytes container = ContainerWriter::WriteContainer(files, CachedOptions(true));
        web->AddData(container.data(), container.size(), true);
        ASSERT_TRUE(UpdateUntil([&] { return web->IsReady() || web->HasError(); }));
        EXPECT_EQ(web->GetError(), "");
        // A refused name costs the download its place in the cache but does not fail it.
        EXPECT_EQ(web->GetCacheURL(), "");
        EXPECT_FALSE(DirectoryExists(ItemFolder(root)));
        EXPECT_FALSE(FileExists(root.Root() + "/Temp/escaped"));
        EXPECT_FALSE(FileExists(root.Root() + "/escaped"));
    }
}

TEST(DiskCacheStream, SafeNamesTable)
{
    struct Case { const char* name; bool safe; };
    // A path component that is exactly ".." is refused wherever it stands, even in "a/../b", which
    // would stay inside the folder. Dots that merely begin a longer name, as in "..file", are
    // accepted.
    const Case cases[] = {
        { "mainData", true }, { "sub/file", true }, { "..file", true }, { "a/..b", true }, { "./x", true },
        { "..", false }, { "../x", false }, { "a/..", false }, { "a/../b", false }, { "/abs", false }, { "", false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsSafeCacheEntryName(c.name), c.safe);
    }
    // The explicit length keeps the zero byte in the string; in the table above, a plain literal
    // would end at "a" and be accepted.
    EXPECT_FALSE(IsSafeCacheEntryName(std::string("a\0b", 3)));
}

TEST(DiskCacheStream, AStreamReleasedBeforeTheEndCommitsNothing)
{
    CacheRootScope root;
    const std::vector<PayloadFile> files = { { "mainData", MakeData(500000, 11) } };
    const Bytes container = ContainerWriter::WriteContainer(files, CachedOptions(false));
    {
        StreamReference stream(kBundleURL, 0, 0);
        // The last argument is false, so the download is still open when the scope ends.
        stream->AddData(container.data(), 2 * MirelWebStream::kBlockSize, false);
        ASSERT_TRUE(WaitForProcessed(*stream, 2 * MirelWebStream::kBlockSize));
        // This shows that there was something on disk to remove, without which the empty folder
        // below would prove nothing.
        EXPECT_EQ(FolderEntries(root.Temp()).size(), 1u) << "the download is being written";
    }
    EXPECT_FALSE(DirectoryExists(ItemFolder(root)));
    EXPECT_TRUE(FolderEntries(root.Temp()).empty());
}
