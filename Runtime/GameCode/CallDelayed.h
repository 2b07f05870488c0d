#pragma once
// DelayedCallManager: the engine's queue of callbacks that run later on behalf of an object
// (a script's delayed start, coroutines waiting for time, a frame, the fixed step or the end of
// the frame, polls of pending requests, delayed destruction). Calls are kept sorted by due time;
// the player loop runs the queue at several points of the frame, each with a mask of the mode
// bits that may run there. Main thread only.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/MemoryPool.h"

#include <cstdint>
#include <set>

class Object;

// The work of a call and the release of its user data.
typedef void DelayedCallFunction(Object* object, void* userData);
typedef void CleanupUserDataFunction(void* userData);
// Selects which of an object's calls CancelCalls removes.
typedef bool ShouldCancelCallFunction(void* userData, void* matchData);

// Mode bits of a call; the run points of the player loop pass the matching masks.
enum DelayedCallMode
{
    kRunFixedFrameRate = 1 << 0,        // at the fixed-step point
    kRunDynamicFrameRate = 1 << 1,      // after the Update and after the LateUpdate pass
    kRunStartupFrame = 1 << 2,          // early in the frame, before the fixed steps
    kWaitForNextFrame = 1 << 3,         // not before the frame after the one it was queued in
    kAfterLoadingCompleted = 1 << 4,    // right after a level load completed
    kEndOfFrame = 1 << 5,               // at the end of the frame, after rendering
};

namespace CallDelayedInternal
{
    // Fixed-block storage for the queue's records: one block each from a process-wide pool per
    // record size ("mempoolalloc", bubbles of 32768 bytes), created on first use.
    template<class T>
    class PoolAllocator
    {
    public:
        typedef T value_type;

        PoolAllocator() = default;
        template<class U>
        PoolAllocator(const PoolAllocator<U>&) {}

        T* allocate(size_t count)
        {
            if (count == 1)
                return static_cast<T*>(GetPool().Allocate());
            return static_cast<T*>(MIREL_MALLOC(kMemPoolAlloc, count * sizeof(T)));
        }
        void deallocate(T* block, size_t count)
        {
            if (count == 1)
                GetPool().Deallocate(block);
            else
                MIREL_FREE(kMemPoolAlloc, block);
        }

        template<class U>
        bool operator==(const PoolAllocator<U>&) const { return true; }
        template<class U>
        bool operator!=(const PoolAllocator<U>&) const { return false; }

    private:
        // Lives until process exit.
        static MemoryPool& GetPool()
        {
            static MemoryPool pool(true, "mempoolalloc", static_cast<int>(sizeof(T)), 32768, kMemPoolAlloc);
            return pool;
        }
    };
}

class DelayedCallManager : public GlobalGameManager
{
public:
    static constexpr int kClassID = ClassID(DelayedCallManager);

    DelayedCallManager(MemLabelId label, ObjectCreationMode mode);
    // Runs every pending cleanup (ClearAll).
    ~DelayedCallManager() override;

    int GetClassID() const override { return kClassID; }

    // Queues callback for object. Due at the time manager's current time plus delay (a delay of
    // 0 counts as -1, so such a call is due at once and runs ahead of calls queued with a
    // positive delay at the same moment); a record goes after every record with the same due
    // time. repeatRate != 0 makes the call repeat at that interval. cleanup (may be null)
    // releases userData when the call ends without running or after a one-shot call ran.
    void ScheduleCall(DelayedCallFunction* callback, Object* object, float delay, void* userData,
                      float repeatRate, CleanupUserDataFunction* cleanup, int mode);

    // Runs the due calls whose mode has a bit of mask (see Algorithms in the .cpp).
    virtual void Update(int mask);

    // Remove the object's records (all of them; those with callback a or b; those with callback
    // for which match(userData, matchData) holds, or all of them when match is null). Each
    // removed record's cleanup runs.
    void CancelAllCalls(Object* object);
    void CancelCallsMatchingEither(Object* object, DelayedCallFunction* a, DelayedCallFunction* b);
    void CancelCalls(Object* object, DelayedCallFunction* callback, ShouldCancelCallFunction* match, void* matchData);

    // Runs the cleanup of every record and empties the queue.
    void ClearAll();

    // Records queued.
    size_t GetCallCount() const { return m_CallObjects.size(); }

    static void RegisterClass();

private:
    struct Callback
    {
        float time;                          // s, due time on the time manager's clock
        int32_t frame;                       // first frame count it may run at; -1 = any
        float repeatRate;                    // s
        bool repeat;
        void* userData;
        DelayedCallFunction* call;
        CleanupUserDataFunction* cleanup;    // may be null
        int32_t objectInstanceID;            // the key for cancelling
        int32_t mode;                        // DelayedCallMode bits
        int32_t timeStamp;                   // update counter when queued

        bool operator<(const Callback& other) const { return time < other.time; }
    };

    typedef std::multiset<Callback, std::less<Callback>, CallDelayedInternal::PoolAllocator<Callback>> Container;

    // Removes one record, keeping a running update's next position valid, then runs its
    // cleanup.
    Container::iterator Remove(Container::iterator record);
    template<class Predicate>
    void CancelMatching(int32_t instanceID, Predicate shouldCancel);

    Container m_CallObjects;
    Container::iterator m_NextIterator;
    int32_t m_TimeStamp;
};

DelayedCallManager& GetDelayedCallManager();
DelayedCallManager* GetDelayedCallManagerPtr();
