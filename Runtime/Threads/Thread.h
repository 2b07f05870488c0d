#pragma once
// A joinable engine thread over a system thread. The thread owns a temporary stack allocator
// (MemoryManager::kThreadTempSize bytes) for as long as its entry function runs.
//
// Lifecycle: constructed -> Run (running) -> entry returns (running cleared by the thread
// itself) -> WaitForExit (handle released) -> destruction.
#include "Platform/Linux/NativeThread.h"
#include "Runtime/Threads/ThreadIdentity.h"

#include <atomic>
#include <cstddef>

class Thread
{
public:
    // Takes the user data; its result is the thread's result.
    typedef int (*EntryFunction)(void* userData);
    typedef std::thread::id ThreadID;

    enum Priority
    {
        kLowPriority = 0,
        kBelowNormalPriority = 1,
        kNormalPriority = 2,
        kHighPriority = 4,
    };

    Thread();
    // A thread that is still running is told to quit and joined here (after the log message),
    // so that it never writes to a destroyed object.
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts entry(userData) on a new system thread. stackSize 0 = the system's default stack.
    // processor: requested processor, -1 = any; stored only (Linux threads are not pinned).
    // Returns false (logged, not running) when the system could not create the thread.
    bool Run(EntryFunction entry, void* userData, size_t stackSize = 0, int processor = -1);

    // Joins the thread; with requestQuit, first sets the quit flag the entry may poll.
    void WaitForExit(bool requestQuit);

    bool IsRunning() const { return m_Running.load(std::memory_order_acquire); }
    // Set by WaitForExit(true) or SignalQuit; the entry function polls it to end early.
    bool IsQuitSignaled() const { return m_QuitRequested.load(std::memory_order_acquire); }
    // Asks a running entry function to end without joining it; Run clears the request.
    void SignalQuit() { m_QuitRequested.store(true, std::memory_order_seq_cst); }

    // Stores the priority and, on a running thread, maps it onto the system priority range of
    // the thread's policy (low: minimum, below normal: halfway to the default, normal: the
    // default, high: maximum). A thread that is not running applies it when it starts.
    void SetPriority(int priority);
    int GetPriority() const { return m_Priority; }

    // Name chosen by the owner (C string with static lifetime); kept with the object only.
    void SetName(const char* name) { m_Name = name; }
    const char* GetName() const { return m_Name; }
    int GetProcessor() const { return m_Processor; }

    // Sleeps the calling thread through the engine clock, to the microsecond.
    static void Sleep(double seconds);

    static ThreadID GetCurrentThreadID() { return ThreadIdentity::CurrentThreadID(); }
    static bool EqualsCurrentThreadID(ThreadID id) { return id == ThreadIdentity::CurrentThreadID(); }
    // The main thread's identity, recorded at static initialisation and again at engine start.
    static ThreadID GetMainThreadID() { return ThreadIdentity::g_MainThreadID; }

private:
    static void* RunThreadWrapper(void* self);
    void ApplyPriority(int priority);

    NativeThreadHandle m_Thread = 0;
    bool m_HasHandle = false;
    std::atomic<bool> m_Running{false};
    std::atomic<bool> m_QuitRequested{false};
    int m_Priority = kNormalPriority;
    int m_DefaultPriority = 0;      // the system priority the thread had right after creation
    int m_Processor = -1;
    EntryFunction m_EntryPoint = nullptr;
    void* m_UserData = nullptr;
    const char* m_Name = nullptr;
};
