#pragma once
// The main thread's identity, header-only so that the lowest layers (logging, memory) can ask
// "am I on the main thread?" without linking the threads library above them.
#include <atomic>
#include <cstdint>
#include <thread>

namespace ThreadIdentity
{
    // Recorded during static initialisation (which runs on the main thread) and recorded again
    // by engine initialisation. Written only before other engine threads exist.
    inline std::thread::id g_MainThreadID = std::this_thread::get_id();

    // The same answer as IsMainThread in two loads, for paths that ask per call: every recording
    // of the main thread starts a new generation, and a thread is the main thread while the
    // generation it holds is the current one (so a thread recorded before is not any more).
    inline std::atomic<uint32_t> g_MainThreadGeneration{1};
    inline thread_local uint32_t t_MainThreadGeneration = 0;
    // The thread running static initialisation holds the first generation.
    inline const bool g_StaticInitialisationThreadRecorded = (t_MainThreadGeneration = 1, true);

    inline std::thread::id CurrentThreadID() { return std::this_thread::get_id(); }
    inline bool IsMainThread() { return std::this_thread::get_id() == g_MainThreadID; }
    inline bool OnMainThread() { return t_MainThreadGeneration == g_MainThreadGeneration.load(std::memory_order_relaxed); }
    inline void RecordMainThread()
    {
        g_MainThreadID = std::this_thread::get_id();
        t_MainThreadGeneration = g_MainThreadGeneration.fetch_add(1, std::memory_order_relaxed) + 1;
    }
}
