#pragma once
// The main thread's identity, header-only so that the lowest layers (logging, memory) can ask
// "am I on the main thread?" without linking the threads library above them.
#include <thread>

namespace ThreadIdentity
{
    // Recorded during static initialisation (which runs on the main thread) and recorded again
    // by engine initialisation. Written only before other engine threads exist.
    inline std::thread::id g_MainThreadID = std::this_thread::get_id();

    inline std::thread::id CurrentThreadID() { return std::this_thread::get_id(); }
    inline bool IsMainThread() { return std::this_thread::get_id() == g_MainThreadID; }
    inline void RecordMainThread() { g_MainThreadID = std::this_thread::get_id(); }
}
