#include "Runtime/Mono/Coroutine.h"

#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrapper.h"
#include "tests/Runtime/BaseClasses/ObjectTestSupport.h"
#include "tests/Runtime/Mono/EngineModuleTest.h"
#include "tests/Runtime/Mono/MonoTestRuntime.h"
#include "tests/Runtime/Mono/ScriptingFrameStep.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/RecordingHttpServer.h"

#include <gtest/gtest.h>
#include <mono/metadata/class.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
// An operation whose completion the test decides.
class TestOperation : public AsyncOperation
{
public:
    bool IsFinished() override { return finished; }
    float GetProgress() override { return finished ? 1.0f : 0.0f; }
    bool finished = false;
};

class CoroutineTest : public EngineModuleTest
{
protected:
    void SetUp() override
    {
        EngineModuleTest::SetUp();
        if (HasFatalFailure())
            return;
        frames = std::make_unique<ScriptingFrameStep>();
        probeClass = GetTestClass("CoroutineProbe");
        ASSERT_NE(probeClass, nullptr);
        behaviour = NewBehaviour();
    }

    void TearDown() override
    {
        for (MonoBehaviour* each : behaviours)
            DeleteObjectWithLabel(each);
        // Records handed to managed Coroutine objects outlive their coroutines: each object
        // gives its record back as its finaliser would, so the finaliser finds nothing later.
        for (ScriptingGCHandle handle : managedCoroutines)
        {
            ReleaseAsTheFinaliserWould(ScriptingGCHandleGetTarget(handle));
            ScriptingGCHandleFree(handle);
        }
        for (ScriptingGCHandle wrapper : operationWrappers)
            ScriptingGCHandleFree(wrapper);
        for (TestOperation* operation : operations)
            operation->Release();
        frames.reset();
        EngineModuleTest::TearDown();
    }

    // A script component with a fresh CoroutineProbe instance.
    MonoBehaviour* NewBehaviour()
    {
        void* memory = MallocAlignedWithLabel(sizeof(MonoBehaviour), static_cast<int>(alignof(MonoBehaviour)), kMemBaseObject, 0, __FILE__, __LINE__);
        MonoBehaviour* created = new (memory) MonoBehaviour(kMemBaseObject, kCreateObjectDefault);
        Object::AssignNewInstanceID(created);
        AttachScriptingWrapper(ScriptingObjectNew(probeClass), created);
        behaviours.push_back(created);
        return created;
    }

    ScriptingMethod* Method(const char* name) { return manager->GetScriptingMethodRegistry().GetMethod(probeClass, name); }

    // Calls the coroutine method and starts what it returns, as the engine does with a script
    // method that returns an enumerator.
    Coroutine* Start(MonoBehaviour* owner, ScriptingInvocation& invocation)
    {
        invocation.object = owner->GetInstance();
        invocation.objectInstanceIDContextForException = owner;
        MonoObject* enumerator = invocation.Invoke();
        EXPECT_NE(enumerator, nullptr);
        return owner->StartCoroutine(enumerator, invocation.method);
    }
    Coroutine* StartInt(const char* name, int value, MonoBehaviour* owner = nullptr)
    {
        ScriptingInvocation invocation(Method(name));
        invocation.arguments.AddInt(value);
        return Start(owner != nullptr ? owner : behaviour, invocation);
    }
    Coroutine* StartNamed(const char* name, int frameCount)
    {
        ScriptingInvocation invocation(Method("Named"));
        invocation.arguments.AddString(name);
        invocation.arguments.AddInt(frameCount);
        return Start(behaviour, invocation);
    }
    Coroutine* StartWaitFor(MonoObject* other, const char* name)
    {
        ScriptingInvocation invocation(Method("WaitFor"));
        invocation.arguments.AddObject(other);
        invocation.arguments.AddString(name);
        return Start(behaviour, invocation);
    }

    // The managed Coroutine object of a record, as the script API hands it out; kept alive by
    // the test until the tear-down.
    MonoObject* Managed(Coroutine* record)
    {
        MonoObject* object = ScriptingObjectNew(manager->GetCommonClasses().coroutine);
        Coroutine::BindManaged(object, record);
        managedCoroutines.push_back(ScriptingGCHandleNewPinned(object));
        return object;
    }

    // What the managed object's finaliser does (MirelEngine.Coroutine::ReleaseCoroutine): clears
    // its pointer and gives the record back.
    static void ReleaseAsTheFinaliserWould(MonoObject* managed)
    {
        Coroutine* record = Coroutine::FromManaged(managed);
        if (record == nullptr)
            return;
        Coroutine::BindManaged(managed, nullptr);
        Coroutine::CleanupCoroutine(record);
    }

    // The managed object holds a reference of its own, as the engine's wrappers do: its
    // finaliser gives it back whenever the collector runs it.
    // The managed object holds a reference of its own, as the engine's wrappers do, which its
    // finaliser gives back. The test keeps it alive (a pinned handle) until the tear-down, so
    // that the counts it checks do not depend on when the collector runs.
    MonoObject* ManagedOperation(TestOperation* operation)
    {
        MonoClass* klass = manager->GetCommonClasses().asyncOperation;
        MonoObject* object = ScriptingObjectNew(klass);
        operation->Retain();
        void* pointer = operation;
        mono_field_set_value(object, mono_class_get_field_from_name(klass, "m_Ptr"), &pointer);
        operationWrappers.push_back(ScriptingGCHandleNewPinned(object));
        return object;
    }

    TestOperation* NewOperation()
    {
        operations.push_back(new TestOperation());
        return operations.back();
    }

    std::string Log(MonoBehaviour* owner = nullptr)
    {
        ScriptingInvocation invocation(Method("GetLog"));
        invocation.object = (owner != nullptr ? owner : behaviour)->GetInstance();
        return ScriptingStringToStdString(reinterpret_cast<MonoString*>(invocation.Invoke()));
    }

    std::unique_ptr<ScriptingFrameStep> frames;
    MonoClass* probeClass = nullptr;
    MonoBehaviour* behaviour = nullptr;
    std::vector<MonoBehaviour*> behaviours;
    std::vector<ScriptingGCHandle> managedCoroutines;
    std::vector<TestOperation*> operations;
    std::vector<ScriptingGCHandle> operationWrappers;
};
}

TEST_F(CoroutineTest, YieldNullFiveTimes_FinishesInTheFifthFrame)
{
    Coroutine* coroutine = StartInt("YieldNull", 5);
    ASSERT_NE(coroutine, nullptr);
    // The first step ran inside the starting call.
    EXPECT_EQ(Log(), "step0");
    const char* const expected[] = {"step0,step1", "step0,step1,step2", "step0,step1,step2,step3", "step0,step1,step2,step3,step4",
                                    "step0,step1,step2,step3,step4,done"};
    for (int frame = 0; frame < 5; ++frame)
    {
        SCOPED_TRACE(frame + 1);
        EXPECT_TRUE(behaviour->HasActiveCoroutines());
        frames->RunFrame();
        EXPECT_EQ(Log(), expected[frame]);
    }
    EXPECT_FALSE(behaviour->HasActiveCoroutines());
    EXPECT_EQ(frames->GetCalls().GetCallCount(), 0u);
}

TEST_F(CoroutineTest, ACoroutineThatNeverYieldsFinishesInsideTheStartingCall)
{
    ScriptingInvocation invocation(Method("NeverYields"));
    EXPECT_EQ(Start(behaviour, invocation), nullptr);
    EXPECT_EQ(Log(), "ran");
    EXPECT_FALSE(behaviour->HasActiveCoroutines());
}

TEST_F(CoroutineTest, WaitForSecondsOfZeroResumesInTheNextFrame)
{
    ScriptingInvocation invocation(Method("WaitSeconds"));
    invocation.arguments.AddFloat(0.0f);
    ASSERT_NE(Start(behaviour, invocation), nullptr);
    // Not in the current frame, even at its update passes.
    frames->GetCalls().Update(kRunDynamicFrameRate);
    EXPECT_EQ(Log(), "wait");
    frames->RunFrame();
    EXPECT_EQ(Log(), "wait,resumed");
}

TEST_F(CoroutineTest, WaitForSecondsResumesOnceTheTimeHasPassed)
{
    ScriptingInvocation invocation(Method("WaitSeconds"));
    invocation.arguments.AddFloat(0.05f);   // frames are 0.02 s apart
    ASSERT_NE(Start(behaviour, invocation), nullptr);
    frames->RunFrames(2);
    EXPECT_EQ(Log(), "wait");
    frames->RunFrame();
    EXPECT_EQ(Log(), "wait,resumed");
}

TEST_F(CoroutineTest, FixedUpdateAndEndOfFrameWaitsResumeAtTheirPoints)
{
    ScriptingInvocation invocation(Method("WaitFixedThenEndOfFrame"));
    ASSERT_NE(Start(behaviour, invocation), nullptr);
    frames->GetCalls().Update(kRunDynamicFrameRate);
    EXPECT_EQ(Log(), "");
    frames->GetCalls().Update(kRunFixedFrameRate);
    EXPECT_EQ(Log(), "fixed");
    frames->GetCalls().Update(kRunDynamicFrameRate);
    EXPECT_EQ(Log(), "fixed");
    frames->GetCalls().Update(kEndOfFrame);
    EXPECT_EQ(Log(), "fixed,end of frame");
}

TEST_F(CoroutineTest, OtherYieldedValuesWaitOneFrameLikeNull)
{
    ASSERT_NE(StartInt("YieldOther", 0), nullptr);
    EXPECT_EQ(Log(), "");
    frames->RunFrame();
    EXPECT_EQ(Log(), "after int");
    frames->RunFrame();
    EXPECT_EQ(Log(), "after int,after string");
}

TEST_F(CoroutineTest, BWaitingForAResumesInTheStepInWhichAFinishes_AThirdWaiterLogsAndNeverResumes)
{
    Coroutine* a = StartNamed("A", 2);
    ASSERT_NE(a, nullptr);
    MonoObject* managedA = Managed(a);
    ASSERT_NE(StartWaitFor(managedA, "B"), nullptr);
    EXPECT_EQ(a->GetContinueWhenFinished() != nullptr, true);

    LogCapture log;
    // C is dropped at once: its record goes with its first step.
    EXPECT_EQ(StartWaitFor(managedA, "C"), nullptr);
    EXPECT_EQ(log.CountContaining("Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can wait for another coroutine!"), 1u);
    EXPECT_EQ(Log(), "A0,B waits,C waits");

    frames->RunFrame();
    EXPECT_EQ(Log(), "A0,B waits,C waits,A1");
    frames->RunFrame();
    // B continues inside A's last step.
    EXPECT_EQ(Log(), "A0,B waits,C waits,A1,A done,B resumed");
    frames->RunFrames(3);
    EXPECT_EQ(Log(), "A0,B waits,C waits,A1,A done,B resumed");
    EXPECT_TRUE(a->IsDone());
    EXPECT_FALSE(behaviour->HasActiveCoroutines());

    // Waiting for a coroutine that is done continues at once.
    ASSERT_EQ(StartWaitFor(managedA, "D"), nullptr);
    EXPECT_EQ(Log(), "A0,B waits,C waits,A1,A done,B resumed,D waits,D resumed");
}

TEST_F(CoroutineTest, AsynchronousOperations_DoneResumesNextFrame_PendingResumesWhenDone_YieldedTwiceLogs)
{
    auto startWaiting = [&](TestOperation* operation, const char* name) {
        ScriptingInvocation invocation(Method("WaitForOperation"));
        invocation.arguments.AddObject(ManagedOperation(operation));
        invocation.arguments.AddString(name);
        return Start(behaviour, invocation);
    };

    TestOperation* done = NewOperation();
    done->finished = true;
    ASSERT_NE(startWaiting(done, "done"), nullptr);
    EXPECT_EQ(Log(), "done waits");
    frames->RunFrame();
    EXPECT_EQ(Log(), "done waits,done resumed");

    TestOperation* pending = NewOperation();
    ASSERT_NE(startWaiting(pending, "P"), nullptr);
    EXPECT_TRUE(pending->HasCoroutineCallback());
    EXPECT_EQ(pending->GetReferenceCount(), 3);   // the test's, the managed object's, the coroutine's

    LogCapture log;
    ASSERT_NE(startWaiting(pending, "Q"), nullptr);
    EXPECT_EQ(log.CountContaining("This asynchronous operation is already being yielded from another coroutine. An asynchronous operation can only be yielded once."), 1u);
    frames->RunFrames(3);
    EXPECT_EQ(Log(), "done waits,done resumed,P waits,Q waits,Q resumed");

    pending->finished = true;
    pending->InvokeCoroutine();   // what the operation does when it completes on the main thread
    EXPECT_EQ(Log(), "done waits,done resumed,P waits,Q waits,Q resumed,P resumed");
    EXPECT_EQ(pending->GetReferenceCount(), 3);   // the test's and its two managed objects'
    EXPECT_FALSE(behaviour->HasActiveCoroutines());
}

TEST_F(CoroutineTest, StopAllCoroutines_CancelsEveryWaitAndReleasesTheRecords)
{
    Coroutine* a = StartNamed("A", 5);
    MonoObject* managedA = Managed(a);
    ASSERT_NE(StartWaitFor(managedA, "B"), nullptr);
    TestOperation* pending = NewOperation();
    ScriptingInvocation invocation(Method("WaitForOperation"));
    invocation.arguments.AddObject(ManagedOperation(pending));
    invocation.arguments.AddString("P");
    ASSERT_NE(Start(behaviour, invocation), nullptr);
    ASSERT_NE(StartInt("WaitFixedThenEndOfFrame", 0), nullptr);

    MonoBehaviour* other = NewBehaviour();
    ASSERT_NE(StartInt("YieldNull", 3, other), nullptr);

    behaviour->StopAllCoroutines();
    EXPECT_FALSE(behaviour->HasActiveCoroutines());
    EXPECT_FALSE(pending->HasCoroutineCallback());
    EXPECT_EQ(pending->GetReferenceCount(), 2);   // the test's and its managed object's
    EXPECT_TRUE(a->IsDone());   // kept for its managed object
    EXPECT_EQ(a->GetBehaviour(), nullptr);

    // Nothing of the stopped component runs any more; the other component's coroutine does.
    const std::string before = Log();
    frames->RunFrames(4);
    EXPECT_EQ(Log(), before);
    EXPECT_EQ(Log(other), "step0,step1,step2,done");
}

// The runtime finalises managed Coroutine objects on its own thread while the main thread may be
// ending the same coroutine: whichever comes second deletes the record, exactly once (a leak or a
// use after free otherwise, depending on the interleaving).
TEST_F(CoroutineTest, ReleasedByTheFinaliserThreadWhileItEnds_TheRecordIsDeletedOnce)
{
    const int before = Coroutine::GetLiveRecordCount();
    for (int round = 0; round < 300; ++round)
    {
        Coroutine* record = StartNamed("R", 5);
        ASSERT_NE(record, nullptr);
        MonoObject* managed = ScriptingObjectNew(manager->GetCommonClasses().coroutine);
        Coroutine::BindManaged(managed, record);
        // The finaliser's field write happens on this thread; the thread below does the rest.
        Coroutine::BindManaged(managed, nullptr);
        std::atomic<bool> go { false };
        std::thread finaliser([&] {
            while (!go.load(std::memory_order_acquire))
            {
            }
            Coroutine::CleanupCoroutine(record);
        });
        go.store(true, std::memory_order_release);
        behaviour->StopAllCoroutines();
        finaliser.join();
        ASSERT_EQ(Coroutine::GetLiveRecordCount(), before) << "round " << round;
    }
    // The two orders, one after the other on one thread.
    MonoObject* endsFirst = Managed(StartNamed("E", 5));
    behaviour->StopAllCoroutines();
    EXPECT_EQ(Coroutine::GetLiveRecordCount(), before + 1);   // kept for its managed object
    ReleaseAsTheFinaliserWould(endsFirst);
    EXPECT_EQ(Coroutine::GetLiveRecordCount(), before);
    MonoObject* releasedFirst = Managed(StartNamed("F", 5));
    ReleaseAsTheFinaliserWould(releasedFirst);
    EXPECT_EQ(Coroutine::GetLiveRecordCount(), before + 1);   // still running
    behaviour->StopAllCoroutines();
    EXPECT_EQ(Coroutine::GetLiveRecordCount(), before);
}

TEST_F(CoroutineTest, DeactivationStopsCoroutinesExceptInMode1)
{
    ASSERT_NE(StartInt("YieldNull", 3), nullptr);
    behaviour->Deactivate(static_cast<DeactivateOperation>(1));
    EXPECT_TRUE(behaviour->HasActiveCoroutines());
    behaviour->Deactivate(kNormalDeactivate);
    EXPECT_FALSE(behaviour->HasActiveCoroutines());
    frames->RunFrames(2);
    EXPECT_EQ(Log(), "step0");
}

TEST_F(CoroutineTest, AnExceptionEndsTheCoroutineAfterItIsLogged)
{
    LogCapture log;
    ScriptingInvocation invocation(Method("Throws"));
    ASSERT_NE(Start(behaviour, invocation), nullptr);
    frames->RunFrames(2);
    EXPECT_EQ(log.CountContaining("thrown by a coroutine"), 1u);
    EXPECT_FALSE(behaviour->HasActiveCoroutines());
    EXPECT_EQ(frames->GetCalls().GetCallCount(), 0u);
}

TEST_F(CoroutineTest, ContinuingForAnotherOwnerLogsAFailure)
{
    Coroutine* coroutine = StartInt("YieldNull", 3);
    ASSERT_NE(coroutine, nullptr);
    MonoBehaviour* other = NewBehaviour();
    LogCapture log;
    Coroutine::ContinueCoroutine(other, coroutine);
    EXPECT_TRUE(log.Contains("Coroutine continue failure"));
    EXPECT_EQ(Log(), "step0");
}

namespace
{
// The enumerator's address, kept so that it does not look like a pointer to the collector's
// conservative scan (which would pin the object).
const uintptr_t kAddressMask = 0x5A5A5A5A5A5A5A5Aull;

__attribute__((noinline)) uintptr_t MaskedEnumeratorAddress(const Coroutine* coroutine)
{
    return reinterpret_cast<uintptr_t>(coroutine->GetEnumerator()) ^ kAddressMask;
}

// Overwrites the dead part of the stack, where earlier calls left managed pointers behind.
__attribute__((noinline)) void ScrubStack()
{
    volatile char scratch[64 * 1024];
    std::memset(const_cast<char*>(scratch), 0, sizeof(scratch));
}
}

TEST_F(CoroutineTest, SurvivesACollectionThatMovesItsEnumerator)
{
    Coroutine* coroutine = StartInt("Garbage", 4);
    ASSERT_NE(coroutine, nullptr);
    const uintptr_t before = MaskedEnumeratorAddress(coroutine);
    ScrubStack();
    mono_gc_collect(mono_gc_max_generation());
    const uintptr_t after = MaskedEnumeratorAddress(coroutine);
    EXPECT_NE(after, kAddressMask);          // still alive: the component's instance keeps it
    EXPECT_NE(before, after);                // and the collector moved it out of the nursery
    frames->RunFrames(4);
    EXPECT_EQ(Log(), "g0,g1,g2,g3,g done");
    EXPECT_FALSE(behaviour->HasActiveCoroutines());
}

TEST_F(CoroutineTest, WithoutAnEnumeratorNothingStartsAndTheSourceIsNamed)
{
    LogCapture log;
    EXPECT_EQ(behaviour->StartCoroutine(nullptr, Method("Forever")), nullptr);
    EXPECT_EQ(behaviour->StartCoroutine(nullptr, nullptr), nullptr);
    ASSERT_EQ(log.Count(), 2u);
    EXPECT_EQ(log.Entries()[0].message, "Coroutine 'Forever' couldn't be started!");
    EXPECT_EQ(log.Entries()[1].message, "Coroutine couldn't be started!");
    EXPECT_EQ(log.Entries()[0].type, kLogTypeLog);
    EXPECT_FALSE(behaviour->HasActiveCoroutines());
}

namespace
{
// A server whose answer waits until the test releases it (at most ten seconds).
class HeldAnswer
{
public:
    void Release()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Released = true;
        m_Changed.notify_all();
    }
    void Wait()
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        m_Changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_Released; });
    }

private:
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    bool m_Released = false;
};
}

TEST_F(CoroutineTest, AYieldedDownloadResumesTheCoroutineWhenItEnds)
{
    HeldAnswer answer;
    RecordingHttpServer server([&answer](const RecordedHttpRequest&) {
        answer.Wait();
        return RecordingHttpServer::Response(200, "OK", "four");
    });
    ScriptingInvocation invocation(Method("WaitForDownload"));
    invocation.arguments.AddString(server.Url("/held").c_str());
    invocation.arguments.AddBool(false);
    ASSERT_NE(Start(behaviour, invocation), nullptr);
    // Still running: frames pass without a resume.
    frames->RunFrames(3);
    EXPECT_EQ(Log(), "start");
    EXPECT_TRUE(behaviour->HasActiveCoroutines());

    answer.Release();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Log() == "start" && std::chrono::steady_clock::now() < deadline)
    {
        frames->RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(Log(), "start,done True error=none bytes=4");
    EXPECT_FALSE(behaviour->HasActiveCoroutines());
    EXPECT_EQ(frames->GetCalls().GetCallCount(), 0u);
}

TEST_F(CoroutineTest, ADisposedDownloadEndsTheCoroutine_StoppingReleasesAWaitingOne)
{
    RecordingHttpServer server([](const RecordedHttpRequest&) { return RecordingHttpServer::kStall; });
    ScriptingInvocation disposed(Method("WaitForDownload"));
    disposed.arguments.AddString(server.Url("/a").c_str());
    disposed.arguments.AddBool(true);
    Start(behaviour, disposed);
    frames->RunFrames(2);
    EXPECT_EQ(Log(), "start");
    EXPECT_FALSE(behaviour->HasActiveCoroutines());

    MonoBehaviour* other = NewBehaviour();
    ScriptingInvocation waiting(Method("WaitForDownload"));
    waiting.arguments.AddString(server.Url("/b").c_str());
    waiting.arguments.AddBool(false);
    ASSERT_NE(Start(other, waiting), nullptr);
    frames->RunFrame();
    EXPECT_TRUE(other->HasActiveCoroutines());
    other->StopAllCoroutines();
    EXPECT_FALSE(other->HasActiveCoroutines());
    EXPECT_EQ(frames->GetCalls().GetCallCount(), 0u);
    EXPECT_EQ(Log(other), "start");
}
