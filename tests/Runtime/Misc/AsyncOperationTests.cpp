/*
 * Checks the reference count of asynchronous operations, on one thread and across two, and the
 * rule that completion callbacks run at most once. The operation under test reports its
 * destruction through pointers to variables in the test, which can still be read once the object
 * is gone. The callbacks likewise write into a record passed as user data.
 */
#include "Runtime/Misc/AsyncOperation.h"

#include "Runtime/Threads/Thread.h"
#include "tests/Runtime/Serialize/SerializedFileTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
    // Records its destruction and the thread it happened on.
    class CountedOperation : public AsyncOperation
    {
    public:
        // Both targets are borrowed and must outlive the operation. The thread pointer may be
        // null, but the counter is written unconditionally.
        explicit CountedOperation(std::atomic<int>* destroyed, std::thread::id* destroyedOn = nullptr)
            : m_Destroyed(destroyed), m_DestroyedOn(destroyedOn) {}
        bool IsFinished() override { return false; }
        float GetProgress() override { return 0.0f; }

    protected:
        // Being protected, it keeps tests from deleting the object directly or placing it on the
        // stack, so destruction has to go through Release. The thread id is stored before the
        // counter rises.
        ~CountedOperation() override
        {
            if (m_DestroyedOn != nullptr)
                *m_DestroyedOn = std::this_thread::get_id();
            m_Destroyed->fetch_add(1);
        }

    private:
        std::atomic<int>* m_Destroyed;
        std::thread::id* m_DestroyedOn;
    };

    // What the scripting bridge's callbacks saw.
    struct CoroutineRecord
    {
        int resumed = 0;
        int cleanedUp = 0;
        Object* resumedWith = nullptr;
        void* userDataSeen = nullptr;
    };

    void ResumeCoroutine(Object* object, void* userData)
    {
        CoroutineRecord* record = static_cast<CoroutineRecord*>(userData);
        ++record->resumed;
        record->resumedWith = object;
        // Kept separately so the test can confirm that the registered pointer arrived unchanged.
        record->userDataSeen = userData;
    }

    void CleanupCoroutineData(void* userData)
    {
        ++static_cast<CoroutineRecord*>(userData)->cleanedUp;
    }

    class AsyncOperationTest : public ::testing::Test
    {
    protected:
        void SetUp() override { InitializeSerializeTests(); }
    };
}

TEST_F(AsyncOperationTest, LastReleaseDeletesTheOperation)
{
    std::atomic<int> destroyed { 0 };
    CountedOperation* operation = new CountedOperation(&destroyed);
    // A new operation already carries its creator's reference. Two retains make 3, two releases
    // bring it back to 1, and the third release deletes it, after which the pointer must not be
    // used.
    EXPECT_EQ(operation->GetReferenceCount(), 1);
    operation->Retain();
    operation->Retain();
    EXPECT_EQ(operation->GetReferenceCount(), 3);
    operation->Release();
    operation->Release();
    EXPECT_EQ(destroyed.load(), 0);
    EXPECT_EQ(operation->GetReferenceCount(), 1);
    operation->Release();
    EXPECT_EQ(destroyed.load(), 1);
}

TEST_F(AsyncOperationTest, ReleasingTheLastReferenceOnAnotherThreadDeletesItThere)
{
    std::atomic<int> destroyed { 0 };
    std::thread::id destroyedOn;
    CountedOperation* operation = new CountedOperation(&destroyed, &destroyedOn);
    operation->Retain();
    operation->Release();   // the creator's reference goes first

    std::thread::id loadingThread;
    std::thread thread([&] {
        loadingThread = std::this_thread::get_id();
        operation->Release();
    });
    // Joining first makes the plain thread ids written by the other thread readable here without a
    // race.
    thread.join();
    EXPECT_EQ(destroyed.load(), 1);
    EXPECT_EQ(destroyedOn, loadingThread);
    EXPECT_NE(destroyedOn, std::this_thread::get_id());
}

TEST_F(AsyncOperationTest, ReferencesFromTwoThreadsAreCountedExactly)
{
    std::atomic<int> destroyed { 0 };
    CountedOperation* operation = new CountedOperation(&destroyed);
    constexpr int kRounds = 20000;
    // Each round adds a net one reference. The creator's reference is held throughout, so the
    // count cannot reach zero while both threads run.
    auto churn = [operation] {
        for (int i = 0; i < kRounds; ++i)
        {
            operation->Retain();
            operation->Retain();
            operation->Release();
        }
    };
    std::thread other(churn);
    churn();
    other.join();
    // Two threads of 20000 rounds plus the creator give 40001; a lost update would change that
    // total. Releasing 40000 must leave the object alive, and one more deletes it.
    EXPECT_EQ(operation->GetReferenceCount(), 1 + 2 * kRounds);
    for (int i = 0; i < 2 * kRounds; ++i)
        operation->Release();
    EXPECT_EQ(destroyed.load(), 0);
    operation->Release();
    EXPECT_EQ(destroyed.load(), 1);
}

TEST_F(AsyncOperationTest, CompletionCallbacks)
{
    enum Waiter { kNoObject, kLiveObject, kDestroyedObject, kNotRegistered };
    struct Case
    {
        const char* name;
        Waiter waiter;
        bool cleanupInstead;    // CleanupCoroutine rather than InvokeCoroutine
        int resumed;
        int cleanedUp;
    };
    const Case cases[] = {
        { "live waiting object is resumed, then cleaned up", kLiveObject, false, 1, 1 },
        { "destroyed waiting object: no resume, cleanup still runs", kDestroyedObject, false, 0, 1 },
        { "no waiting object: nothing to resume, cleanup runs", kNoObject, false, 0, 1 },
        { "nothing registered: nothing runs", kNotRegistered, false, 0, 0 },
        { "ended without resuming: cleanup only", kLiveObject, true, 0, 1 },
        { "ended without resuming, nothing registered", kNotRegistered, true, 0, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::atomic<int> destroyed { 0 };
        CountedOperation* operation = new CountedOperation(&destroyed);
        CoroutineRecord record;
        // Stays null for kNoObject, which still registers both callbacks but with no object to
        // resume.
        FakeObject* waiter = nullptr;
        if (c.waiter == kLiveObject || c.waiter == kDestroyedObject)
            waiter = NewRegisteredFakeObject(114);
        if (c.waiter != kNotRegistered)
            operation->SetCoroutineCallback(&ResumeCoroutine, waiter, &record, &CleanupCoroutineData);
        EXPECT_EQ(operation->HasCoroutineCallback(), c.waiter != kNotRegistered);
        // The object dies after registration, so the operation itself has to notice that its
        // waiter is gone. Clearing the pointer keeps the end of the loop from deleting it twice.
        if (c.waiter == kDestroyedObject)
        {
            DeleteObjectWithLabel(waiter);
            waiter = nullptr;
        }

        // Twice: only the first call runs anything.
        for (int call = 0; call < 2; ++call)
        {
            if (c.cleanupInstead)
                operation->CleanupCoroutine();
            else
                operation->InvokeCoroutine();
        }
        // Whatever ran first, the registration is gone for the other call too.
        operation->InvokeCoroutine();
        operation->CleanupCoroutine();

        EXPECT_EQ(record.resumed, c.resumed);
        EXPECT_EQ(record.cleanedUp, c.cleanedUp);
        EXPECT_FALSE(operation->HasCoroutineCallback());
        if (c.resumed != 0)
        {
            EXPECT_EQ(record.resumedWith, waiter);
            EXPECT_EQ(record.userDataSeen, &record);
        }
        if (waiter != nullptr)
            DeleteObjectWithLabel(waiter);
        // Only the creator's reference is left, so registering and running callbacks must not have
        // changed the count.
        operation->Release();
        EXPECT_EQ(destroyed.load(), 1);
    }
}
