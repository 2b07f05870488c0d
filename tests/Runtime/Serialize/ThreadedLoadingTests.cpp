/*
 * Exercises loading serialized objects on a second thread and integrating them on the main thread.
 * The usual path is to write a small file, drop the in-memory assets, run a PersistentManager load
 * on a Thread, then check what Object::FindByInstanceID sees before and after integration. Objects
 * read by the loading thread wait in a list inside the manager, and they become visible when the
 * main thread integrates them. IntegrateThreadedObjects does so only once integration is allowed,
 * and its time budget is driven here by a stepping clock instead of real time.
 */
#include "tests/Runtime/Serialize/SerializedFileTestSupport.h"
#include "tests/Support/LogCapture.h"

#include "Runtime/Serialize/AfterLoadQueue.h"
#include "Runtime/Threads/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

using namespace DataBuilder;

namespace
{
    class ThreadedLoadingTest : public ::testing::Test, public PersistentManagerFixture
    {
    protected:
        // A file of `count` TestAssets at path IDs 1..count with values 100 + path ID.
        std::string WriteLevel(int count)
        {
            SerializedFileDescription description;
            for (int i = 1; i <= count; ++i)
            {
                TestAsset* asset = NewTestAsset(100 + i);
                // The array length equals the path ID, so a test can tell the objects apart by
                // size as well as by value.
                asset->m_Numbers.resize(static_cast<size_t>(i));
                description.objects.push_back(ObjectDescription { .pathID = i, .object = asset });
            }
            const std::string path = folder.Write("level1", WriteSerializedFile(description));
            // The source assets must go before a test loads the file, otherwise objects found
            // later might not come from the load.
            DeleteAllTestAssets();
            return path;
        }

        // Runs work on a loading thread and waits for it.
        template<class Work>
        void OnLoadingThread(Work work)
        {
            // The context and the callable it points to live on this stack frame, so the wait
            // below must finish before the function returns.
            struct Context { Work* work; } context { &work };
            Thread thread;
            thread.Run([](void* data) -> int { (*static_cast<Context*>(data)->work)(); return 0; }, &context);
            thread.WaitForExit(false);
        }
    };
}

TEST_F(ThreadedLoadingTest, ObjectsReadOnTheLoadingThreadAreIntegratedWithAZeroBudget)
{
    const std::string path = WriteLevel(5);
    std::vector<int32_t> ids;
    for (int i = 1; i <= 5; ++i)
        ids.push_back(manager->GetInstanceIDFromPathAndFileID(path, i));
    LoadProgress progress;
    std::atomic<float> reported { 0.0f };
    // The loader publishes the completed fraction here: five objects done out of a total of 5.0
    // gives 1.0.
    progress.progress = &reported;
    progress.total = 5.0f;
    OnLoadingThread([&] { manager->LoadObjectsThreaded(ids.data(), static_cast<int>(ids.size()), &progress); });
    EXPECT_FLOAT_EQ(reported.load(), 1.0f);

    // Read, but not visible yet.
    ASSERT_TRUE(manager->HasThreadedObjectsToIntegrate());
    EXPECT_EQ(Object::FindByInstanceID(ids[0]), nullptr);
    // Until integration, an object is reachable through this separate lookup, while its ID still
    // counts as being loaded.
    TestAsset* first = static_cast<TestAsset*>(manager->FindThreadLoadedObject(ids[0]));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_LoadingThreadCalls, 1);
    EXPECT_TRUE(manager->IsInstanceIDBeingLoaded(ids[0]));

    // Not allowed: nothing happens.
    manager->IntegrateThreadedObjects(0.0f);
    // The closed gate, not the zero budget, holds the object back: the same call with the same
    // budget integrates one record per pass in the loop below.
    EXPECT_EQ(Object::FindByInstanceID(ids[0]), nullptr);

    SteppingClock clock(0.001);
    manager->SetIntegrationAllowed(true);
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        manager->IntegrateThreadedObjects(0.0f);   // one record per call: time passes on every reading
        TestAsset* asset = static_cast<TestAsset*>(Object::FindByInstanceID(ids[i]));
        ASSERT_NE(asset, nullptr);
        // The index is zero-based and path IDs start at 1, so i = 0 is path ID 1 with value 100 +
        // 1 = 101.
        EXPECT_EQ(asset->m_Value, 101 + i);
        EXPECT_TRUE(asset->IsPersistent());
        EXPECT_EQ(asset->m_AfterLoadCalls[kAfterLoadThreadedIntegration], 1);
        if (i + 1 < 5)
        {
            // The next object staying hidden shows that a call handles a single record and follows
            // the order of the requested IDs. The guard keeps the last pass from reading ids[5].
            EXPECT_EQ(Object::FindByInstanceID(ids[i + 1]), nullptr);
        }
    }
    EXPECT_FALSE(manager->HasThreadedObjectsToIntegrate());
    manager->SetIntegrationAllowed(false);
}

TEST_F(ThreadedLoadingTest, LargeBudgetIntegratesEverything)
{
    const std::string path = WriteLevel(4);
    // Null arrays with a count of -1 request the whole file. With the false flag the objects get
    // their regular instance IDs, which is why the lookups by path and path ID below find them.
    OnLoadingThread([&] { manager->LoadFileCompletelyThreaded(path, nullptr, nullptr, -1, false, nullptr); });
    SteppingClock clock(0.001);
    manager->SetIntegrationAllowed(true);
    // A budget of 10 is far above the 0.001 clock step, so one call drains all four records.
    manager->IntegrateThreadedObjects(10.0f);
    EXPECT_FALSE(manager->HasThreadedObjectsToIntegrate());
    for (int i = 1; i <= 4; ++i)
        EXPECT_NE(Object::FindByInstanceID(manager->GetInstanceIDFromPathAndFileID(path, i)), nullptr);
    manager->SetIntegrationAllowed(false);
}

TEST_F(ThreadedLoadingTest, BatchOfObjectsAlreadyInMemoryLoadsNothing)
{
    const std::string path = WriteLevel(3);
    std::vector<int32_t> ids;
    for (int i = 1; i <= 3; ++i)
    {
        ids.push_back(manager->GetInstanceIDFromPathAndFileID(path, i));
        // Asking on the main thread loads the object at once, so the batch below finds all three
        // in memory.
        ASSERT_NE(InstanceIDToObject(ids.back()), nullptr);
    }
    // A zero ID names no object, yet it still counts towards progress: three skipped objects plus
    // this entry make the 4.0 expected below.
    ids.push_back(0);
    LoadProgress progress;
    progress.total = 4.0f;
    OnLoadingThread([&] { manager->LoadObjectsThreaded(ids.data(), 4, &progress); });
    EXPECT_FLOAT_EQ(progress.done, 4.0f);
    EXPECT_FALSE(manager->HasThreadedObjectsToIntegrate());
}

TEST_F(ThreadedLoadingTest, LoadObjectIsSkippedByALaterBatch)
{
    const std::string path = WriteLevel(2);
    const int32_t id = manager->GetInstanceIDFromPathAndFileID(path, 1);
    // Written by the loading thread and read here only after OnLoadingThread has waited for it, so
    // plain pointers are enough.
    Object* loaded = nullptr;
    Object* again = nullptr;
    OnLoadingThread([&] {
        loaded = manager->LoadObject(id);
        again = manager->LoadObject(id);   // the record's object, not a second one
        manager->LoadObjectsThreaded(&id, 1, nullptr);
    });
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(again, loaded);
    // The main thread asking for it integrates the one object.
    EXPECT_EQ(InstanceIDToObject(id), loaded);
    // Integration through InstanceIDToObject needs no SetIntegrationAllowed call, and runs the
    // same after-load step exactly once, leaving no record behind.
    EXPECT_EQ(static_cast<TestAsset*>(loaded)->m_AfterLoadCalls[kAfterLoadThreadedIntegration], 1);
    EXPECT_FALSE(manager->HasThreadedObjectsToIntegrate());
}

TEST_F(ThreadedLoadingTest, PreallocatedFileLoad)
{
    const std::string path = WriteLevel(3);
    // Requesting an ID for an unrelated file reveals where the ID counter stands just before the
    // load reserves its range.
    const int32_t before = manager->GetInstanceIDFromPathAndFileID(folder.Path("other"), 1);
    std::vector<int32_t> ids(3);
    const int32_t pathIDs[3] = {1, 2, 3};
    // Starts with the opposite of the expected result, so the check fails if the load never
    // assigns it.
    bool missing = true;
    OnLoadingThread([&] { missing = manager->LoadFileCompletelyThreaded(path, ids.data(), pathIDs, 3, true, nullptr); });
    EXPECT_FALSE(missing);
    // IDs advance in steps of 2 and the reserved range starts at before + 2, with the path ID as
    // offset: path IDs 1, 2 and 3 give before + 4, + 6 and + 8.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ids[i], before + 2 + 2 * pathIDs[i]);
    manager->IntegrateAllThreadedObjects();
    for (int i = 0; i < 3; ++i)
    {
        Object* object = Object::FindByInstanceID(ids[i]);
        ASSERT_NE(object, nullptr);
        // Objects loaded into a reserved range are not tied to their file: they are not
        // persistent, and their IDs do not map back to a file and path ID.
        EXPECT_FALSE(object->IsPersistent());
        int32_t file, pathID;
        EXPECT_FALSE(manager->InstanceIDToSerializedObjectIdentifier(ids[i], file, pathID));
    }
}

TEST_F(ThreadedLoadingTest, MissingFileLoadsNothing)
{
    bool missing = false;
    OnLoadingThread([&] { missing = manager->LoadFileCompletelyThreaded(folder.Path("nothing"), nullptr, nullptr, -1, true, nullptr); });
    EXPECT_TRUE(missing);
    EXPECT_FALSE(manager->HasThreadedObjectsToIntegrate());
}

TEST_F(ThreadedLoadingTest, QueueIntegration)
{
    const std::string path = WriteLevel(3);
    OnLoadingThread([&] { manager->LoadFileCompletelyThreaded(path, nullptr, nullptr, -1, false, nullptr); });
    AfterLoadQueue queue;
    manager->CopyIntegrationListToQueue(queue);
    // Despite the name of the call, the records move to the queue, and the manager has none left
    // to integrate.
    EXPECT_FALSE(manager->HasThreadedObjectsToIntegrate());
    EXPECT_EQ(queue.GetList(AfterLoadQueue::kObjectList).size(), 3u);
    // From here the queue, not the manager's integration calls, carries the objects through: IDs
    // are registered first, then the after-load step runs once per object.
    queue.RegisterInstanceIDs();
    manager->RunAfterLoadForQueue(queue);
    TestAsset* asset = static_cast<TestAsset*>(Object::FindByInstanceID(manager->GetInstanceIDFromPathAndFileID(path, 2)));
    ASSERT_NE(asset, nullptr);
    EXPECT_EQ(asset->m_AfterLoadCalls[kAfterLoadThreadedIntegration], 1);
}

// The loading thread loads a level and hands over; the main thread keeps integrating with a
// zero budget (as a frame would) until the hand-over is done.
TEST_F(ThreadedLoadingTest, BackgroundLoadHandOver)
{
    const int kCount = 50;
    const std::string path = WriteLevel(kCount);
    SteppingClock clock(0.0001);
    std::atomic<bool> done { false };
    // Shared with the loading thread by pointer, so it has to outlive the thread, which is joined
    // before the test ends.
    struct Context { PersistentManager* manager; std::string path; std::atomic<bool>* done; } context { manager.get(), path, &done };
    Thread thread;
    thread.Run([](void* data) -> int {
        Context& c = *static_cast<Context*>(data);
        c.manager->LoadFileCompletelyThreaded(c.path, nullptr, nullptr, -1, false, nullptr);
        // Opens the gate and blocks until the main thread has integrated the list, so done is set
        // only after the hand-over.
        c.manager->AllowIntegrationAndWait();
        c.done->store(true);
        return 0;
    }, &context);
    int frames = 0;
    // The main thread must keep integrating here. Waiting for the thread's exit instead would
    // deadlock, since the thread itself is waiting for integration.
    while (!done.load())
    {
        manager->IntegrateThreadedObjects(0.0f);
        ++frames;
        std::this_thread::yield();
    }
    thread.WaitForExit(false);
    // A lower bound, because each call integrates at most one record and calls made before the
    // gate opens integrate none yet still count as frames.
    EXPECT_GE(frames, kCount);
    for (int i = 1; i <= kCount; ++i)
    {
        TestAsset* asset = static_cast<TestAsset*>(Object::FindByInstanceID(manager->GetInstanceIDFromPathAndFileID(path, i)));
        ASSERT_NE(asset, nullptr);
        EXPECT_EQ(asset->m_Numbers.size(), static_cast<size_t>(i));
    }
}

TEST_F(ThreadedLoadingTest, AnObjectNamedTwiceInOneBatchIsReadOnce)
{
    // The same object twice in one list (a level's preload data can list an asset twice) is read
    // once; a file whose object table holds a path ID twice is refused as corrupted, so nothing of
    // it is read.
    const std::string path = WriteLevel(2);
    // Both entries use path ID 1 and differ only in value, which makes the object table invalid.
    SerializedFileDescription twice;
    for (int value : { 201, 202 })
        twice.objects.push_back(ObjectDescription { .pathID = 1, .object = NewTestAsset(value) });
    const std::string doubled = folder.Write("doubled", WriteSerializedFile(twice));
    DeleteAllTestAssets();

    struct Case
    {
        const char* name;
        std::function<void()> load;
        // The expected rise of the loading-thread counter. The list of first, second, first holds
        // two distinct objects, so it expects 2; the refused file expects 0.
        int read;
    };
    const int32_t first = manager->GetInstanceIDFromPathAndFileID(path, 1);
    const int32_t second = manager->GetInstanceIDFromPathAndFileID(path, 2);
    const Case cases[] = {
        { "a list", [&] { const int32_t ids[] = { first, second, first }; manager->LoadObjectsThreaded(ids, 3, nullptr); }, 2 },
        { "a whole file, reserved range", [&] { manager->LoadFileCompletelyThreaded(doubled, nullptr, nullptr, -1, true, nullptr); }, 0 },
        { "a whole file", [&] { manager->LoadFileCompletelyThreaded(doubled, nullptr, nullptr, -1, false, nullptr); }, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The counter is static and carries over between cases, so the difference is compared, not
        // the absolute value.
        const int before = TestAsset::s_LoadingThreadCount.load();
        OnLoadingThread(c.load);
        EXPECT_EQ(TestAsset::s_LoadingThreadCount.load() - before, c.read);
        manager->IntegrateAllThreadedObjects();
        EXPECT_FALSE(manager->HasThreadedObjectsToIntegrate());
        // Clears the integrated assets so that the next case starts with none in memory.
        DeleteAllTestAssets();
    }
}
