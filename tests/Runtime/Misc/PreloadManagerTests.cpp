#include "Runtime/Misc/PreloadManager.h"

#include "tests/Runtime/Serialize/SerializedFileTestSupport.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/PreloadManagerHandOverAccess.h"
#include "tests/Support/SemaphoreFaults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

using namespace DataBuilder;

namespace
{
    // What happened to the test operations, in order, from both threads.
    class EventLog
    {
    public:
        void Add(const std::string& event)
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Events.push_back(event);
        }
        std::vector<std::string> Events()
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            return m_Events;
        }
        // The events that start with prefix, in order, with the prefix removed.
        std::vector<std::string> With(const std::string& prefix)
        {
            std::vector<std::string> found;
            for (const std::string& event : Events())
                if (event.compare(0, prefix.size(), prefix) == 0)
                    found.push_back(event.substr(prefix.size()));
            return found;
        }
        int Count(const std::string& event)
        {
            const std::vector<std::string> events = Events();
            return static_cast<int>(std::count(events.begin(), events.end(), event));
        }
        // Position of an event, -1 when absent.
        int IndexOf(const std::string& event)
        {
            const std::vector<std::string> events = Events();
            auto found = std::find(events.begin(), events.end(), event);
            return found != events.end() ? static_cast<int>(found - events.begin()) : -1;
        }

    private:
        std::mutex m_Mutex;
        std::vector<std::string> m_Events;
    };

    // A one-shot signal between the test and an operation's loading part. Not a kernel
    // semaphore, so that injected semaphore faults hit only the manager's own.
    class Signal
    {
    public:
        void Raise() { m_Semaphore.release(); }
        void Wait() { m_Semaphore.acquire(); }

    private:
        std::binary_semaphore m_Semaphore { 0 };
    };

    class TestOperation : public PreloadManagerOperation
    {
    public:
        TestOperation(EventLog& log, std::string name, bool needsMainThread = false, bool mustComplete = false)
            : m_Log(log), m_Name(std::move(name)), m_NeedsMainThread(needsMainThread), m_MustComplete(mustComplete) {}

        void LoadOnThread() override
        {
            loadedOn = std::this_thread::get_id();
            // A plain read of what the previous operation's main-thread part wrote: only the
            // hand-over orders the two (ThreadSanitizer reports the read otherwise).
            if (previous != nullptr)
                previousFinishedOn = previous->finishedOn;
            m_Log.Add("load " + m_Name);
            if (started != nullptr)
                started->Raise();
            if (gate != nullptr)
                gate->Wait();
            SetProgress(m_NeedsMainThread ? 0.5f : 1.0f);
            if (!m_NeedsMainThread)
                SetFinished();
        }
        void FinishOnMainThread() override
        {
            finishedOn = std::this_thread::get_id();
            m_Log.Add("finish " + m_Name);
            SetProgress(1.0f);
            SetFinished();
        }
        bool NeedsMainThreadFinish() override { return m_NeedsMainThread; }
        bool MustCompleteImmediately() override { return m_MustComplete; }

        // Registers the coroutine callbacks: both log under the operation's name.
        void WaitInCoroutine(Object* waiter)
        {
            SetCoroutineCallback(&Resume, waiter, this, &Cleanup);
        }

        Signal* started = nullptr;      // raised when the loading part begins
        Signal* gate = nullptr;         // the loading part waits for it
        TestOperation* previous = nullptr;     // its finishedOn is read when this one loads
        std::thread::id loadedOn;
        std::thread::id finishedOn;
        std::thread::id previousFinishedOn;

    protected:
        ~TestOperation() override { m_Log.Add("destroyed " + m_Name); }

    private:
        static void Resume(Object*, void* self)
        {
            TestOperation* operation = static_cast<TestOperation*>(self);
            operation->m_Log.Add("resume " + operation->m_Name);
        }
        static void Cleanup(void* self)
        {
            TestOperation* operation = static_cast<TestOperation*>(self);
            operation->m_Log.Add("cleanup " + operation->m_Name);
        }

        EventLog& m_Log;
        std::string m_Name;
        bool m_NeedsMainThread;
        bool m_MustComplete;
    };

    // Records the loading thread's attachment to the managed runtime.
    class AttachRecordingBridge : public FakeScriptingBridge
    {
    public:
        void* GetCurrentDomain() override
        {
            domainAskedOn = std::this_thread::get_id();
            return &domain;
        }
        void AttachCurrentThread(void* attachedDomain) override
        {
            std::lock_guard<std::mutex> lock(mutex);
            attachedTo = attachedDomain;
            attachedOn = std::this_thread::get_id();
            ++attaches;
        }
        void DetachCurrentThread() override
        {
            std::lock_guard<std::mutex> lock(mutex);
            detachedOn = std::this_thread::get_id();
            ++detaches;
        }

        int domain = 0;
        std::mutex mutex;
        std::thread::id domainAskedOn;
        void* attachedTo = nullptr;
        std::thread::id attachedOn;
        std::thread::id detachedOn;
        int attaches = 0;
        int detaches = 0;
    };

    class PreloadManagerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            InitializeSerializeTests();
            waiter = NewRegisteredFakeObject(114);
        }
        void TearDown() override
        {
            manager.reset();
            for (TestOperation* operation : operations)
                operation->Release();
            DeleteObjectWithLabel(waiter);
        }

        // A queued operation whose coroutine callbacks log; the test keeps the creator's
        // reference until the end.
        TestOperation* Queue(const std::string& name, int priority = 0, bool needsMainThread = false, bool mustComplete = false)
        {
            TestOperation* operation = new TestOperation(log, name, needsMainThread, mustComplete);
            operation->SetPriority(priority);
            operation->WaitInCoroutine(waiter);
            manager->AddToQueue(operation);
            operations.push_back(operation);
            return operation;
        }

        // Steps until everything is delivered: nothing busy, then one step for what completed
        // after the last step of the wait.
        void RunEverything()
        {
            manager->WaitForAllAsyncOperationsToComplete();
            manager->UpdateStep();
        }

        EventLog log;
        std::unique_ptr<PreloadManager> manager { new PreloadManager() };
        std::vector<TestOperation*> operations;
        FakeObject* waiter = nullptr;
    };
}

TEST(PreloadIntegrationBudget, FollowsTheLoadingThreadPriority)
{
    struct Case
    {
        int priority;
        float seconds;
    };
    const Case cases[] = {
        { Thread::kLowPriority, 0.002f },
        { Thread::kBelowNormalPriority, 0.004f },
        { Thread::kNormalPriority, 0.010f },
        { Thread::kHighPriority, 0.050f },
        { 3, 0.004f },
        { -1, 0.004f },
        { 5, 0.004f },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.priority);
        EXPECT_FLOAT_EQ(GetIntegrationBudgetForPriority(c.priority), c.seconds);
    }
}

TEST_F(PreloadManagerTest, QueuingStartsNothingAndTheNextStepStartsTheThread)
{
    TestOperation* operation = Queue("a");
    EXPECT_EQ(operation->GetReferenceCount(), 2);
    EXPECT_FALSE(manager->IsRunning());
    EXPECT_TRUE(manager->IsBusy());
    EXPECT_TRUE(log.Events().empty());

    manager->SetPriority(Thread::kHighPriority);
    manager->UpdateStep();
    EXPECT_TRUE(manager->IsRunning());
    EXPECT_STREQ(manager->GetName(), "MirelPreload");
    // Every start runs below normal.
    EXPECT_EQ(manager->GetPriority(), Thread::kBelowNormalPriority);

    RunEverything();
    EXPECT_TRUE(operation->IsFinished());
    EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
    EXPECT_NE(operation->loadedOn, std::this_thread::get_id());
    EXPECT_EQ(log.Events(), (std::vector<std::string> { "load a", "resume a", "cleanup a" }));
    // The queue's reference is gone; the creator's is left.
    EXPECT_EQ(operation->GetReferenceCount(), 1);
    // The thread idles rather than ending.
    EXPECT_TRUE(manager->IsRunning());
}

TEST_F(PreloadManagerTest, OperationsRunByPriorityThenInQueueOrder)
{
    struct Case
    {
        const char* name;
        std::vector<int> priorities;    // in queue order
    };
    const Case cases[] = {
        { "equal priorities keep the queue order", { 0, 0, 0 } },
        { "a later higher priority runs first", { 0, 0, 5 } },
        { "mixed, with ties", { 1, 3, -2, 3, 0, 1, 7 } },
        { "descending", { 4, 2, 1 } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        manager.reset(new PreloadManager());
        std::vector<std::pair<int, std::string>> expected;
        const size_t firstEvent = log.Events().size();
        for (size_t i = 0; i < c.priorities.size(); ++i)
        {
            const std::string name = std::string(c.name) + " #" + std::to_string(i);
            Queue(name, c.priorities[i]);
            expected.emplace_back(c.priorities[i], name);
        }
        // Oracle: a stable sort by descending priority.
        std::stable_sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.first > b.first; });

        RunEverything();
        std::vector<std::string> loads;
        const std::vector<std::string> events = log.Events();
        for (size_t i = firstEvent; i < events.size(); ++i)
            if (events[i].compare(0, 5, "load ") == 0)
                loads.push_back(events[i].substr(5));
        std::vector<std::string> expectedNames;
        for (const auto& entry : expected)
            expectedNames.push_back(entry.second);
        EXPECT_EQ(loads, expectedNames);
    }
}

TEST_F(PreloadManagerTest, MainThreadPartRunsWhileTheLoadingThreadWaits)
{
    TestOperation* first = Queue("first", 0, true);
    TestOperation* second = Queue("second");
    RunEverything();

    EXPECT_NE(first->loadedOn, std::this_thread::get_id());
    EXPECT_EQ(first->finishedOn, std::this_thread::get_id());
    EXPECT_TRUE(first->IsFinished());
    EXPECT_TRUE(second->IsFinished());
    // The second operation starts only after the first one's main-thread part.
    EXPECT_LT(log.IndexOf("load first"), log.IndexOf("finish first"));
    EXPECT_LT(log.IndexOf("finish first"), log.IndexOf("load second"));
    EXPECT_LT(log.IndexOf("finish first"), log.IndexOf("resume first"));
    EXPECT_EQ(log.Count("resume first"), 1);
    EXPECT_EQ(log.Count("resume second"), 1);
}

TEST_F(PreloadManagerTest, BusyFromTheStartOfLoadingUntilTheOperationIsCompleted)
{
    EXPECT_FALSE(manager->IsBusy());
    Signal started, gate;
    TestOperation* operation = Queue("a");
    operation->started = &started;
    operation->gate = &gate;
    EXPECT_TRUE(manager->IsBusy());     // queued

    manager->UpdateStep();
    started.Wait();
    EXPECT_TRUE(manager->IsBusy());     // loading
    // A step without must-complete operations does not wait for the load.
    manager->Update();
    EXPECT_TRUE(manager->IsBusy());
    EXPECT_FALSE(operation->IsFinished());

    gate.Raise();
    // Completed but not delivered no longer counts.
    while (manager->IsBusy())
        std::this_thread::yield();
    EXPECT_TRUE(operation->IsFinished());
    EXPECT_EQ(log.Count("resume a"), 0);
    EXPECT_EQ(operation->GetReferenceCount(), 2);

    manager->UpdateStep();
    EXPECT_EQ(log.Count("resume a"), 1);
    EXPECT_EQ(operation->GetReferenceCount(), 1);
}

TEST_F(PreloadManagerTest, MustCompleteOperationMakesUpdateWaitForEverythingQueued)
{
    TestOperation* before = Queue("before", 0, true);
    TestOperation* urgent = Queue("urgent", 0, true, true);
    TestOperation* plain = Queue("plain");
    manager->Update();

    EXPECT_FALSE(manager->IsBusy());
    for (TestOperation* operation : { before, urgent, plain })
        EXPECT_TRUE(operation->IsFinished());
    EXPECT_EQ(log.Count("finish before"), 1);
    EXPECT_EQ(log.Count("finish urgent"), 1);

    manager->UpdateStep();
    for (const char* name : { "resume before", "resume urgent", "resume plain" })
        EXPECT_EQ(log.Count(name), 1) << name;
}

TEST_F(PreloadManagerTest, StopFinishesTheWaitingOperationAndCancelsTheQueuedOnes)
{
    Signal started, gate;
    TestOperation* waiting = Queue("waiting", 1, true);
    waiting->started = &started;
    waiting->gate = &gate;
    TestOperation* queued = Queue("queued");
    TestOperation* alsoQueued = Queue("also queued");

    manager->UpdateStep();
    started.Wait();
    // The loading part ends and waits for its main-thread part, which only the stop serves.
    gate.Raise();
    manager->Stop();

    EXPECT_FALSE(manager->IsRunning());
    EXPECT_FALSE(manager->IsBusy());
    EXPECT_TRUE(waiting->IsFinished());
    EXPECT_EQ(log.With("load "), (std::vector<std::string> { "waiting" }));
    EXPECT_EQ(log.Count("finish waiting"), 1);
    EXPECT_EQ(log.Count("resume waiting"), 1);
    EXPECT_EQ(log.Count("cleanup waiting"), 1);
    // Never started: the cleanup only, and the queue's reference released.
    for (TestOperation* operation : { queued, alsoQueued })
    {
        EXPECT_FALSE(operation->IsFinished());
        EXPECT_EQ(operation->GetReferenceCount(), 1);
        EXPECT_FALSE(operation->HasCoroutineCallback());
    }
    EXPECT_EQ(log.With("resume "), (std::vector<std::string> { "waiting" }));
    EXPECT_EQ(log.With("cleanup "), (std::vector<std::string> { "waiting", "queued", "also queued" }));

    // Work queued after a stop starts the thread again.
    TestOperation* later = Queue("later");
    manager->UpdateStep();
    EXPECT_TRUE(manager->IsRunning());
    RunEverything();
    EXPECT_TRUE(later->IsFinished());
    EXPECT_EQ(log.Count("resume later"), 1);
}

TEST_F(PreloadManagerTest, FailedWaitForTheMainThreadIsReportedAndLoadingGoesOn)
{
    LogCapture capture;
    // The loading thread's one kernel semaphore wait is the hand-over's.
    SemaphoreFaults faults({ kPosixSemaphoreWait, EINVAL, nullptr, true, 1 });
    Signal started, gate;
    TestOperation* failed = new TestOperation(log, "failed", true);
    failed->started = &started;
    failed->gate = &gate;
    failed->WaitInCoroutine(waiter);
    manager->AddToQueue(failed);
    failed->Release();      // only the queue holds it now

    manager->UpdateStep();
    started.Wait();
    // The main thread does not step while the wait fails: the loading thread takes the
    // operation back and completes it without its main-thread part.
    gate.Raise();
    while (manager->IsBusy())
        std::this_thread::yield();
    RunEverything();
    TestOperation* next = Queue("next", 0, true);
    RunEverything();
    manager->Stop();

    EXPECT_EQ(faults.Injected(), 1);
    EXPECT_TRUE(capture.Contains("Failed to wait on a semaphore (errno:22)"));
    EXPECT_EQ(log.With("load "), (std::vector<std::string> { "failed", "next" }));
    // Delivered once and freed, and never reached through a stale hand-over afterwards.
    EXPECT_EQ(log.Count("finish failed"), 0);
    EXPECT_EQ(log.Count("resume failed"), 1);
    EXPECT_EQ(log.Count("destroyed failed"), 1);
    // The next hand-over still waits for its main-thread part.
    EXPECT_TRUE(next->IsFinished());
    EXPECT_LT(log.IndexOf("finish next"), log.IndexOf("resume next"));
    EXPECT_EQ(log.Count("finish next"), 1);
}

// The main thread claims a hand-over and runs its part; only then does the loading thread's wait
// for it fail. The loading thread must still wait for that part to end, and the part's post must
// not let the next hand-over through before its own part has run.
TEST_F(PreloadManagerTest, AHandOverClaimedWhileItsWaitFailsEndsBeforeTheNextOneGoesOn)
{
    LogCapture capture;
    const PosixSemaphore& handOver = PreloadManagerHandOverAccess::HandOverSemaphore(*manager);
    SemaphoreFaults faults({ kPosixSemaphoreWait, EINVAL, &handOver, true, 1 });
    Signal failing, served;
    faults.OnFault([&] {
        failing.Raise();
        served.Wait();
    });
    Queue("claimed", 2, true);
    TestOperation* second = Queue("second", 1, true);
    TestOperation* third = Queue("third", 0);
    third->previous = second;

    manager->UpdateStep();
    // The loading thread has published the first hand-over and its wait is about to fail.
    failing.Wait();
    manager->UpdateStep();
    EXPECT_EQ(log.Count("finish claimed"), 1);
    // The part has run and posted; now the wait fails.
    served.Raise();
    RunEverything();
    manager->Stop();

    EXPECT_EQ(faults.Injected(), 1);
    EXPECT_TRUE(capture.Contains("Failed to wait on a semaphore (errno:22)"));
    EXPECT_EQ(log.With("load "), (std::vector<std::string> { "claimed", "second", "third" }));
    EXPECT_EQ(log.With("finish "), (std::vector<std::string> { "claimed", "second" }));
    // Each main-thread part ran before loading went on.
    EXPECT_LT(log.IndexOf("finish claimed"), log.IndexOf("load second"));
    EXPECT_LT(log.IndexOf("finish second"), log.IndexOf("load third"));
    EXPECT_EQ(third->previousFinishedOn, std::this_thread::get_id());
    for (const char* name : { "resume claimed", "resume second", "resume third" })
        EXPECT_EQ(log.Count(name), 1) << name;
    // The claimed part's post was taken by the second hand-over's wait. One post may still be
    // left: the main thread can serve a part before the loading thread waits for it (here the
    // second, while that wait went on after taking the stale post). Such a post must not let a
    // later hand-over through before its own part has run.
    int posts = -1;
    ASSERT_EQ(handOver.GetValue(posts), 0);
    EXPECT_LE(posts, 1);
    TestOperation* fourth = Queue("fourth", 1, true);
    TestOperation* fifth = Queue("fifth", 0);
    fifth->previous = fourth;
    RunEverything();
    manager->Stop();
    EXPECT_LT(log.IndexOf("finish fourth"), log.IndexOf("load fifth"));
    EXPECT_EQ(fifth->previousFinishedOn, std::this_thread::get_id());
}

TEST_F(PreloadManagerTest, DestroyingTheManagerStopsItFirst)
{
    Signal started;
    TestOperation* operation = Queue("a", 0, true);
    operation->started = &started;
    manager->UpdateStep();
    started.Wait();     // picked: a stop now lets it finish
    manager.reset();
    EXPECT_TRUE(operation->IsFinished());
    EXPECT_EQ(log.Count("resume a"), 1);
    EXPECT_EQ(operation->GetReferenceCount(), 1);
}

TEST_F(PreloadManagerTest, LoadingThreadIsAttachedToTheManagedRuntimeForItsWholeLife)
{
    AttachRecordingBridge bridge;
    TestOperation* operation = Queue("a");
    manager->UpdateStep();
    RunEverything();
    manager->Stop();

    std::lock_guard<std::mutex> lock(bridge.mutex);
    EXPECT_EQ(bridge.domainAskedOn, std::this_thread::get_id());
    EXPECT_EQ(bridge.attachedTo, &bridge.domain);
    EXPECT_EQ(bridge.attaches, 1);
    EXPECT_EQ(bridge.detaches, 1);
    EXPECT_EQ(bridge.attachedOn, operation->loadedOn);
    EXPECT_EQ(bridge.detachedOn, operation->loadedOn);
}

TEST(PreloadManagerSingleton, CreatedOnFirstUseAndGoneAfterDestroy)
{
    InitializeSerializeTests();
    StopPreloadManager();   // none yet: nothing to do
    EventLog log;
    Signal started;
    TestOperation* operation = new TestOperation(log, "a");
    operation->started = &started;
    PreloadManager& manager = GetPreloadManager();
    EXPECT_EQ(&GetPreloadManager(), &manager);
    manager.AddToQueue(operation);
    manager.UpdateStep();
    started.Wait();
    StopPreloadManager();
    EXPECT_FALSE(manager.IsRunning());
    EXPECT_TRUE(operation->IsFinished());
    EXPECT_EQ(operation->GetReferenceCount(), 1);
    DestroyPreloadManager();
    operation->Release();
    EXPECT_EQ(log.Events(), (std::vector<std::string> { "load a", "destroyed a" }));
}

namespace
{
    // Reads a whole file on the loading thread and hands its objects to the main thread.
    class FileLoadOperation : public PreloadManagerOperation
    {
    public:
        FileLoadOperation(PersistentManager& manager, std::string path) : m_Manager(manager), m_Path(std::move(path)) {}

        void LoadOnThread() override
        {
            m_Manager.LoadFileCompletelyThreaded(m_Path, nullptr, nullptr, -1, false, nullptr);
            m_Manager.AllowIntegrationAndWait();
            SetProgress(1.0f);
            SetFinished();
        }

    private:
        PersistentManager& m_Manager;
        std::string m_Path;
    };

    class PreloadManagerLoadingTest : public ::testing::Test, public PersistentManagerFixture
    {
    };
}

TEST_F(PreloadManagerLoadingTest, ObjectsReadOnTheLoadingThreadAreIntegratedByTheMainThreadSteps)
{
    constexpr int kCount = 6;
    SerializedFileDescription description;
    for (int i = 1; i <= kCount; ++i)
        description.objects.push_back(ObjectDescription { .pathID = i, .object = NewTestAsset(200 + i) });
    const std::string path = folder.Write("level1", WriteSerializedFile(description));
    DeleteAllTestAssets();

    PreloadManager preload;
    FileLoadOperation* operation = new FileLoadOperation(*manager, path);
    preload.AddToQueue(operation);
    preload.WaitForAllAsyncOperationsToComplete();

    EXPECT_TRUE(operation->IsFinished());
    EXPECT_FALSE(manager->HasThreadedObjectsToIntegrate());
    for (int i = 1; i <= kCount; ++i)
    {
        SCOPED_TRACE(i);
        TestAsset* asset = static_cast<TestAsset*>(Object::FindByInstanceID(manager->GetInstanceIDFromPathAndFileID(path, i)));
        ASSERT_NE(asset, nullptr);
        EXPECT_EQ(asset->m_Value, 200 + i);
        EXPECT_EQ(asset->m_LoadingThreadCalls, 1);
        EXPECT_EQ(asset->m_AfterLoadCalls[kAfterLoadThreadedIntegration], 1);
    }
    preload.Stop();
    operation->Release();
}
