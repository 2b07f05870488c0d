// Loading a serialized file of 100,000 small objects (about 50 MB) through the persistent
// manager, against reading the same file's bytes into memory, side by side in one run. The load
// opens the file, creates every object and reads it through its transfer (the loading thread's
// whole-file load, run here on the calling thread), with the file in the page cache for both.
// Integration of the loaded objects (registration and AfterLoad) is timed separately. Prints
// objects per second, MB/s and the ratio load / raw read; best of several passes.
//
// A third reference is the load's memory alone: per object, a block the size of the object and
// one for its array from the default allocators, the array's bytes copied in from the read file,
// all released after the pass, as the load's objects are. What the load spends beyond it is the
// reading, creating and recording of objects.
//
// The process has one thread, in which the default allocators take no lock; the passes are
// repeated with a second thread alive (the loading thread's case) and printed on a last line.
//
// The goal is decided side by side (bench/SideBySide.h), in alternating rounds: what a level load
// does (load, then registration and AfterLoad of every object) against reading the same file into
// a reused buffer (the read's own cost, without the page faults of a fresh 50 MB buffer), at most
// 3x in the median of the rounds' ratios; the same rounds print the load alone against the reused
// buffer and the level load against a fresh buffer (obtained for the read and released after the
// timing).
//
// `--load-passes N` runs only N passes of the load and integration and prints nothing more: a
// run to profile.
#include "tools/databuilder/SerializedFileBuilder.h"
#include "tools/databuilder/TestAsset.h"

#include "bench/IdleThread.h"
#include "bench/SideBySide.h"

#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Misc/Player/SaveAndLoadHelper.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/File.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>
#include <vector>

namespace
{
    constexpr int kObjectCount = 100000;
    constexpr int kNumbersPerObject = 120;   // 480 bytes of array + name and fields: ~ 520 bytes
    constexpr int kPasses = 5;

    double Seconds(std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    void DeleteAllTestAssets()
    {
        dynamic_array<Object*> objects;
        Object::FindAllDerivedObjects(kTestAssetClassID, &objects, false);
        for (Object* object : objects)
            DeleteObjectImmediate(object);
    }
}

int main(int argc, char** argv)
{
    int profilePasses = 0;
    if (argc == 3 && std::strcmp(argv[1], "--load-passes") == 0)
        profilePasses = std::atoi(argv[2]);
    RegisterTestAssetClass();
    InitializeEngine();
    Object::InitializeInstanceIDCounter();

    char folder[] = "/tmp/mirel-bench-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return 1;
    const std::string path = std::string(folder) + "/sharedassets0.assets";
    {
        DataBuilder::SerializedFileDescription description;
        std::vector<TestAsset*> sources;
        for (int i = 1; i <= kObjectCount; ++i)
        {
            TestAsset* asset = NewTestAsset(i);
            asset->SetName("asset");
            asset->m_Numbers.resize(kNumbersPerObject);
            for (int n = 0; n < kNumbersPerObject; ++n)
                asset->m_Numbers[n] = i + n;
            if (!sources.empty())
                asset->m_Other = PPtr<Object>(sources.back());
            sources.push_back(asset);
            description.objects.push_back(DataBuilder::ObjectDescription { .pathID = i, .object = asset, .classID = 0, .rawData = {} });
        }
        description.dataAlignment = 8;
        if (!DataBuilder::WriteSerializedFile(description, path))
            return 1;
        for (TestAsset* asset : sources)
            DeleteObjectWithLabel(asset);
    }
    const size_t fileSize = static_cast<size_t>(GetFileLength(path));

    struct Best
    {
        double raw = 1e30, rawFresh = 1e30, load = 1e30, integrate = 1e30, memory = 1e30;
    };
    std::vector<void*> blocks(2 * kObjectCount);
    const size_t objectSize = sizeof(TestAsset);
    const size_t arrayBytes = kNumbersPerObject * sizeof(int32_t);
    const size_t perObject = fileSize / kObjectCount;
    std::vector<uint8_t> buffer(fileSize);
    int passesRun = 0;
    auto runPass = [&](Best& best) {
        auto start = std::chrono::steady_clock::now();
        ReadFromFile(path, buffer.data(), fileSize);
        best.raw = std::min(best.raw, Seconds(start));

        // The same read into memory obtained for it, as the load must obtain its objects' memory.
        start = std::chrono::steady_clock::now();
        {
            std::unique_ptr<uint8_t[]> fresh(new uint8_t[fileSize]);   // not zero-filled: the read touches it first
            ReadFromFile(path, fresh.get(), fileSize);
            best.rawFresh = std::min(best.rawFresh, Seconds(start));
        }

        start = std::chrono::steady_clock::now();
        for (int i = 0; i < kObjectCount; ++i)
        {
            blocks[2 * i] = MallocWithLabel(objectSize, kMemBaseObject, __FILE__, __LINE__);
            void* array = MallocWithLabel(arrayBytes, kMemDefault, __FILE__, __LINE__);
            std::memcpy(array, buffer.data() + static_cast<size_t>(i) * perObject, arrayBytes);
            blocks[2 * i + 1] = array;
        }
        best.memory = std::min(best.memory, Seconds(start));
        for (int i = 0; i < kObjectCount; ++i)
        {
            FreeWithLabel(blocks[2 * i], kMemBaseObject);
            FreeWithLabel(blocks[2 * i + 1], kMemDefault);
        }

        PathNamePersistentManager manager(0, 2);
        manager.GetRemapper().EnsureMinimumInstanceID();
        start = std::chrono::steady_clock::now();
        manager.LoadFileCompletelyThreaded(path, nullptr, nullptr, -1, true, nullptr);
        best.load = std::min(best.load, Seconds(start));

        start = std::chrono::steady_clock::now();
        manager.IntegrateAllThreadedObjects();
        best.integrate = std::min(best.integrate, Seconds(start));
        ++passesRun;
        if (TestAsset::s_AfterLoadCount.load() != kObjectCount * passesRun)
        {
            std::printf("integrated %d objects, expected %d\n", TestAsset::s_AfterLoadCount.load(), kObjectCount * passesRun);
            return false;
        }
        DeleteAllTestAssets();
        return true;
    };
    // What a level load does, timed whole: the load and the integration of every object.
    auto loadAndIntegrate = [&](bool integrate) {
        PathNamePersistentManager manager(0, 2);
        manager.GetRemapper().EnsureMinimumInstanceID();
        const double start = SideBySide::WallNanoseconds();
        manager.LoadFileCompletelyThreaded(path, nullptr, nullptr, -1, true, nullptr);
        if (integrate)
            manager.IntegrateAllThreadedObjects();
        const double elapsed = SideBySide::WallNanoseconds() - start;
        if (!integrate)
            manager.IntegrateAllThreadedObjects();
        ++passesRun;
        if (TestAsset::s_AfterLoadCount.load() != kObjectCount * passesRun)
        {
            std::printf("integrated %d objects, expected %d\n", TestAsset::s_AfterLoadCount.load(), kObjectCount * passesRun);
            std::exit(1);
        }
        DeleteAllTestAssets();
        return elapsed;
    };
    if (profilePasses > 0)
    {
        for (int pass = 0; pass < profilePasses; ++pass)
            loadAndIntegrate(true);
        DeletePathRecursive(folder);
        return 0;
    }
    auto freshRead = [&] {
        const double start = SideBySide::WallNanoseconds();
        uint8_t* fresh = new uint8_t[fileSize];   // not zero-filled: the read touches it first
        ReadFromFile(path, fresh, fileSize);
        const double elapsed = SideBySide::WallNanoseconds() - start;
        delete[] fresh;
        return elapsed;
    };
    auto reusedRead = [&] { return SideBySide::TimeWall([&] { ReadFromFile(path, buffer.data(), fileSize); }); };

    // The passes of this single-threaded process first, then the same with a second thread alive,
    // as the loading thread always has the main thread beside it.
    Best best, withThread;
    for (int pass = 0; pass < kPasses; ++pass)
        if (!runPass(best))
            return 1;
    IdleThread idle;
    idle.Start();
    for (int pass = 0; pass < kPasses; ++pass)
        if (!runPass(withThread))
            return 1;
    idle.Stop();

    using SideBySide::Goal;
    constexpr int kRounds = 21;
    const SideBySide::Result level = SideBySide::Measure(kRounds, [&] { return loadAndIntegrate(true); }, freshRead);
    const SideBySide::Result loadOnly = SideBySide::Measure(kRounds, [&] { return loadAndIntegrate(false); }, reusedRead);
    const SideBySide::Result levelReused = SideBySide::Measure(kRounds, [&] { return loadAndIntegrate(true); }, reusedRead);
    DeletePathRecursive(folder);

    const double megabytes = fileSize / (1024.0 * 1024.0);
    std::printf("file: %d objects, %.1f MB\n", kObjectCount, megabytes);
    std::printf("raw read into a reused buffer:   %8.2f ms  %8.0f MB/s\n", best.raw * 1e3, megabytes / best.raw);
    std::printf("raw read into a new buffer:      %8.2f ms  %8.0f MB/s\n", best.rawFresh * 1e3, megabytes / best.rawFresh);
    std::printf("the objects' memory alone:       %8.2f ms  (%.2f x the raw read)\n", best.memory * 1e3, best.memory / best.raw);
    std::printf("load (open, create, read): %8.2f ms  %8.0f MB/s  %10.0f objects/s\n", best.load * 1e3, megabytes / best.load, kObjectCount / best.load);
    std::printf("integration (register, AfterLoad): %8.2f ms  %10.0f objects/s\n", best.integrate * 1e3, kObjectCount / best.integrate);
    std::printf("ratio load / raw read: %.2f against the reused buffer, %.2f against a new buffer \n",
                best.load / best.raw, best.load / best.rawFresh);
    std::printf("with a second thread alive: memory alone %.2f ms (%.2f x), load %.2f ms, ratio %.2f against the reused buffer\n",
                withThread.memory * 1e3, withThread.memory / withThread.raw, withThread.load * 1e3, withThread.load / withThread.raw);
    std::printf("\nside by side, median of the rounds' ratios [97%% interval]:\n");
    const bool met = SideBySide::Print("load, registration and AfterLoad against a read into a reused buffer", levelReused, Goal::kAtMost,
                                       3.0, "load", "read", "ms", 1e6);
    SideBySide::Print("load alone against a read into a reused buffer", loadOnly, Goal::kNone, 0.0, "load", "read", "ms", 1e6);
    SideBySide::Print("load, registration and AfterLoad against a read into a fresh buffer", level, Goal::kNone, 0.0, "load", "read", "ms",
                      1e6);
    std::printf("goal: a level's load of %d objects at most 3x reading its file into a reused buffer: %s\n", kObjectCount,
                met ? "met" : "NOT met");
    return 0;
}
