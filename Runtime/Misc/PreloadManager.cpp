#include "Runtime/Misc/PreloadManager.h"

#include "Runtime/BaseClasses/ScriptingBridge.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialize/PersistentManager.h"

#include <mutex>

namespace
{
    constexpr const char* kLoadingThreadName = "MirelPreload";
    // The idle loading thread looks at the queue this often.
    constexpr double kIdleSleepSeconds = 0.1;
    // While waiting for everything with nothing to integrate: at most this long, looking every
    // tenth of a millisecond whether the loading thread has handed work over (the main thread
    // does nothing else meanwhile; a level load hands over several times, and a millisecond
    // slice made each hand-over wait for most of one).
    constexpr double kWaitSleepSeconds = 0.02;
    constexpr double kWaitSliceSeconds = 0.0001;
    // Between steps while a stop lets the running operation finish.
    constexpr double kStopSleepSeconds = 0.01;
    // How often the loading thread looks whether a claimed main-thread part has ended, after its
    // wait for the part failed.
    constexpr double kHandOverPollSeconds = 0.001;

    PreloadManager* s_PreloadManager = nullptr;
}

float GetIntegrationBudgetForPriority(int priority)
{
    int milliseconds;
    switch (priority)
    {
        case Thread::kLowPriority: milliseconds = 2; break;
        case Thread::kBelowNormalPriority: milliseconds = 4; break;
        case Thread::kNormalPriority: milliseconds = 10; break;
        case Thread::kHighPriority: milliseconds = 50; break;
        default: milliseconds = 4; break;
    }
    return static_cast<float>(milliseconds) / 1000.0f;
}

PreloadManager::PreloadManager()
{
    m_Semaphore.Create();
    SetName(kLoadingThreadName);
}

PreloadManager::~PreloadManager()
{
    Stop();
    m_Semaphore.Destroy();
}

void PreloadManager::AddToQueue(PreloadManagerOperation* operation)
{
    std::lock_guard<Mutex> lock(m_QueueMutex);
    operation->Retain();
    m_Queue.push_back(operation);
}

bool PreloadManager::IsQueueEmpty()
{
    std::lock_guard<Mutex> lock(m_QueueMutex);
    return m_Queue.empty();
}

void PreloadManager::Update()
{
    bool mustComplete = false;
    {
        std::lock_guard<Mutex> lock(m_QueueMutex);
        for (PreloadManagerOperation* operation : m_Queue)
            mustComplete = mustComplete || operation->MustCompleteImmediately();
        if (m_Current != nullptr)
            mustComplete = mustComplete || m_Current->MustCompleteImmediately();
    }

    if (mustComplete)
        WaitForAllAsyncOperationsToComplete();
    else
        UpdateStep();
}

void PreloadManager::UpdateStep()
{
    if (!IsRunning() && !IsQueueEmpty())
    {
        m_ManagedDomain = GetScriptingBridge().GetCurrentDomain();
        // Every start runs below normal, whatever was set while the thread was stopped.
        SetPriority(kBelowNormalPriority);
        Run(&PreloadManager::LoadingThreadEntry, this, kLoadingThreadStackSize, kLoadingThreadProcessor);
    }

    UploadQueuedTextures();

    // Does nothing unless the loading thread currently waits for integration.
    if (PersistentManager* persistentManager = GetPersistentManager())
        persistentManager->IntegrateThreadedObjects(GetIntegrationBudgetForPriority(GetPriority()));

    PreloadManagerOperation* waiting = m_WaitingForMainThread.load(std::memory_order_acquire);
    if (waiting != nullptr && waiting->GetActivationAllowed() &&
        m_WaitingForMainThread.compare_exchange_strong(waiting, nullptr, std::memory_order_acq_rel))
    {
        // Read before the part runs: the loading thread publishes its next hand-over only once
        // it has seen this one served.
        const uint64_t handOver = m_PublishedHandOver.load(std::memory_order_relaxed);
        waiting->FinishOnMainThread();
        // Release: the loading thread that sees the number sees everything the part wrote, also
        // when it learns of it without the post (its wait failed after this claim).
        m_ServedHandOver.store(handOver, std::memory_order_release);
        m_Semaphore.Signal();
    }

    DeliverCompletedOperations();
}

void PreloadManager::DeliverCompletedOperations()
{
    dynamic_array<PreloadManagerOperation*> delivered;
    {
        std::lock_guard<Mutex> lock(m_QueueMutex);
        delivered = std::move(m_Completed);
        m_Completed = dynamic_array<PreloadManagerOperation*>();
    }

    for (PreloadManagerOperation* operation : delivered)
    {
        operation->InvokeCoroutine();
        operation->Release();
    }
}

void PreloadManager::WaitForAllAsyncOperationsToComplete()
{
    while (IsBusy())
    {
        UpdateStep();
        PersistentManager* persistentManager = GetPersistentManager();
        if (persistentManager == nullptr || !persistentManager->HasThreadedObjectsToIntegrate())
            WaitForMainThreadWork(kWaitSleepSeconds);
    }
}

void PreloadManager::WaitForMainThreadWork(double seconds)
{
    // The sleep ends early once the main thread has something to do, so a load that hands over
    // several times is not held up by a full sleep at each hand-over.
    for (double slept = 0.0; slept < seconds; slept += kWaitSliceSeconds)
    {
        Thread::Sleep(kWaitSliceSeconds);
        PersistentManager* persistentManager = GetPersistentManager();
        if ((persistentManager != nullptr && persistentManager->HasThreadedObjectsToIntegrate())
            || m_WaitingForMainThread.load(std::memory_order_acquire) != nullptr || !IsBusy())
            return;
    }
}

bool PreloadManager::IsBusy()
{
    if (m_LoadingMutex.IsLocked())
        return true;
    std::lock_guard<Mutex> lock(m_QueueMutex);
    return m_Current != nullptr || !m_Queue.empty();
}

void PreloadManager::Stop()
{
    SignalQuit();
    while (IsRunning())
    {
        UpdateStep();
        Thread::Sleep(kStopSleepSeconds);
    }
    WaitForExit(true);

    DeliverCompletedOperations();

    dynamic_array<PreloadManagerOperation*> cancelled;
    {
        std::lock_guard<Mutex> lock(m_QueueMutex);
        cancelled = std::move(m_Queue);
        m_Queue = dynamic_array<PreloadManagerOperation*>();
    }
    // Callbacks and releases run without the lock: a cleanup may queue again.
    for (PreloadManagerOperation* operation : cancelled)
    {
        operation->CleanupCoroutine();
        operation->Release();
    }
    m_ManagedDomain = nullptr;
}

size_t PreloadManager::FindHighestPriorityOperation()
{
    size_t best = 0;
    int bestPriority = m_Queue[0]->GetPriority();
    for (size_t i = 1; i < m_Queue.size(); ++i)
    {
        const int priority = m_Queue[i]->GetPriority();
        if (priority > bestPriority)
        {
            best = i;
            bestPriority = priority;
        }
    }
    return best;
}

int PreloadManager::LoadingThreadEntry(void* self)
{
    static_cast<PreloadManager*>(self)->LoadingThreadLoop();
    return 0;
}

void PreloadManager::LoadingThreadLoop()
{
    ScriptingBridge& bridge = GetScriptingBridge();
    bridge.AttachCurrentThread(m_ManagedDomain);
    m_ManagedDomain = nullptr;

    while (!IsQuitSignaled())
    {
        PreloadManagerOperation* operation = nullptr;
        {
            std::lock_guard<Mutex> lock(m_QueueMutex);
            if (!m_Queue.empty())
            {
                const size_t index = FindHighestPriorityOperation();
                operation = m_Queue[index];
                m_Queue.erase(m_Queue.begin() + index);
                m_Current = operation;
            }
        }
        if (operation == nullptr)
        {
            Thread::Sleep(kIdleSleepSeconds);
            continue;
        }

        // Held while the operation runs: IsBusy probes it.
        std::lock_guard<Mutex> loading(m_LoadingMutex);
        operation->LoadOnThread();
        if (operation->NeedsMainThreadFinish())
            HandOverToMainThread(operation);

        std::lock_guard<Mutex> lock(m_QueueMutex);
        m_Completed.push_back(operation);
        m_Current = nullptr;
    }

    bridge.DetachCurrentThread();
}

void PreloadManager::HandOverToMainThread(PreloadManagerOperation* operation)
{
    const uint64_t handOver = m_PublishedHandOver.load(std::memory_order_relaxed) + 1;
    m_PublishedHandOver.store(handOver, std::memory_order_relaxed);
    m_WaitingForMainThread.store(operation, std::memory_order_seq_cst);
    // A post alone does not mean this hand-over was served: one can be left over from an earlier
    // hand-over whose wait failed after the main thread had claimed it. Only the served number
    // says so; a left-over post is taken and the wait goes on.
    while (m_ServedHandOver.load(std::memory_order_acquire) != handOver)
    {
        if (m_Semaphore.WaitForSignal())
            continue;
        // Logged by the semaphore. Take the operation back unless the main thread has already
        // claimed it: its main-thread part then runs now, and the loading thread must not go on
        // beside it (the next operation would load while the part integrates). That part's post
        // may never come through this semaphore, so its end is watched for on the served number.
        PreloadManagerOperation* expected = operation;
        if (m_WaitingForMainThread.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel))
            return;
        while (m_ServedHandOver.load(std::memory_order_acquire) != handOver)
            Thread::Sleep(kHandOverPollSeconds);
        return;
    }
}

PreloadManager& GetPreloadManager()
{
    if (s_PreloadManager == nullptr)
        s_PreloadManager = new PreloadManager();
    return *s_PreloadManager;
}

void StopPreloadManager()
{
    if (s_PreloadManager != nullptr)
        s_PreloadManager->Stop();
}

void DestroyPreloadManager()
{
    delete s_PreloadManager;
    s_PreloadManager = nullptr;
}
