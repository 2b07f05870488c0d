#pragma once
// PreloadManager: every asynchronous load runs through it. One background thread
// ("MirelPreload") runs the queued operations one at a time, highest priority first; the main
// thread steps the manager once per frame (Update) to integrate what the thread has read, to
// run an operation's main-thread part and to deliver completed operations to their waiters.
//
// Threads: AddToQueue, Update, UpdateStep, WaitForAllAsyncOperationsToComplete, IsBusy and Stop
// are main-thread calls. The loading thread runs LoadOnThread; the main thread runs
// FinishOnMainThread and the completion callbacks.
//
// Locks: queueMutex guards the queue, the completed list and the current operation, and is held
// only for list work and the MustCompleteImmediately / GetPriority queries. The loading thread
// holds loadingMutex around each operation and takes queueMutex inside it; the main thread never
// takes loadingMutex (IsBusy only probes it).
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

// An operation run by the PreloadManager: a part on the loading thread and, when it needs one,
// a part on the main thread that runs while the loading thread waits.
class PreloadManagerOperation : public AsyncOperation
{
public:
    bool IsFinished() override { return m_Finished.load(std::memory_order_acquire); }
    float GetProgress() override { return m_Progress.load(std::memory_order_acquire); }
    // Higher runs first. Read by the loading thread when it picks the next operation.
    int GetPriority() override { return m_Priority.load(std::memory_order_relaxed); }
    void SetPriority(int priority) override { m_Priority.store(priority, std::memory_order_relaxed); }

    // Loading thread.
    virtual void LoadOnThread() = 0;
    // Main thread, while the loading thread waits; only when NeedsMainThreadFinish.
    virtual void FinishOnMainThread() {}
    virtual bool NeedsMainThreadFinish() { return false; }
    // True makes the main thread wait for every queued operation in the frame it is seen.
    // Asked from the main thread while the operation may be loading.
    virtual bool MustCompleteImmediately() { return false; }

protected:
    // Progress first, then finished with release order: a thread that sees finished also sees
    // the final progress.
    void SetProgress(float progress) { m_Progress.store(progress, std::memory_order_relaxed); }
    void SetFinished() { m_Finished.store(true, std::memory_order_release); }
    // The progress field itself, for a load that reports into it as it reads (LoadProgress).
    std::atomic<float>* GetProgressRecord() { return &m_Progress; }

private:
    std::atomic<int> m_Priority{0};
    std::atomic<bool> m_Finished{false};
    std::atomic<float> m_Progress{0.0f};
};

// Seconds of object integration per main-thread step for a loading-thread priority:
// 2, 4, 10 or 50 ms for low, below normal, normal and high; 4 ms for any other value.
float GetIntegrationBudgetForPriority(int priority);

class PreloadManager : public Thread
{
public:
    // The loading thread's stack and processor.
    static constexpr size_t kLoadingThreadStackSize = 0x80000;     // 512 KiB
    static constexpr int kLoadingThreadProcessor = 1;

    PreloadManager();
    // Stops the thread first (see Stop).
    ~PreloadManager();

    // Takes a reference to the operation and queues it behind the others. Starts nothing: the
    // next UpdateStep starts the thread when it is not running.
    void AddToQueue(PreloadManagerOperation* operation);

    // Once per frame: waits for everything when a queued or running operation must complete
    // immediately, else one UpdateStep.
    void Update();
    // One main-thread step: start the thread when there is work, upload thread-read textures,
    // integrate thread-read objects within the priority's budget, run a waiting operation's
    // main-thread part, deliver completed operations (completion callback, then the queue's
    // reference released).
    void UpdateStep();
    // Steps until nothing is running or queued, sleeping up to 0.02 s between steps while there
    // is nothing to integrate (less once the loading thread hands something over). An operation
    // that completes after the last step is delivered by the next UpdateStep.
    void WaitForAllAsyncOperationsToComplete();
    // True while an operation is loading or waiting for its main-thread part, or queued.
    // Completed operations awaiting delivery do not count.
    bool IsBusy();

    // Lets the operation in progress finish (serving its main-thread part), joins the thread,
    // delivers what completed, and cancels what never started: each gets only its cleanup
    // callback and loses the queue's reference. A later UpdateStep starts the thread again.
    void Stop();

private:
    // Reaches the hand-over semaphore (defined outside the engine's libraries).
    friend struct PreloadManagerHandOverAccess;

    static int LoadingThreadEntry(void* self);
    void LoadingThreadLoop();
    // Index of the first operation of highest priority; queueMutex held, queue not empty.
    size_t FindHighestPriorityOperation();
    void DeliverCompletedOperations();
    bool IsQueueEmpty();
    // Sleeps up to seconds, less when the loading thread hands work to the main thread.
    void WaitForMainThreadWork(double seconds);
    // Loading thread: publishes the operation for its main-thread part and returns once that
    // part has run, or once the operation was taken back after a failed wait.
    void HandOverToMainThread(PreloadManagerOperation* operation);

    // Signalled by the main thread when it has run the waiting operation's main-thread part.
    KernelSemaphore m_Semaphore;
    Mutex m_QueueMutex;
    Mutex m_LoadingMutex;
    // Guarded by m_QueueMutex. Each operation in them holds one reference of the manager's.
    dynamic_array<PreloadManagerOperation*> m_Queue;
    dynamic_array<PreloadManagerOperation*> m_Completed;
    PreloadManagerOperation* m_Current = nullptr;
    // Published by the loading thread before it waits; claimed (exchanged to null) by the main
    // thread, which then runs the main-thread part and signals once.
    std::atomic<PreloadManagerOperation*> m_WaitingForMainThread{nullptr};
    // Hand-overs are numbered. Published: the number of the latest one, written by the loading
    // thread before it publishes the operation. Served: the number of the latest one whose
    // main-thread part has run, written by the main thread after the part and before its post.
    std::atomic<uint64_t> m_PublishedHandOver{0};
    std::atomic<uint64_t> m_ServedHandOver{0};
    // Captured on the main thread before each start, taken and cleared by the loading thread.
    void* m_ManagedDomain = nullptr;
};

// The one manager, created on first use.
PreloadManager& GetPreloadManager();
// Stops the manager's thread when the manager exists.
void StopPreloadManager();
// Destroys the manager (after stopping it); the next GetPreloadManager makes a new one.
void DestroyPreloadManager();
