#include "Runtime/Mono/ScriptingThreadAttach.h"

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ThreadIdentity.h"

#include <mono/metadata/threads.h>

#include <mutex>
#include <thread>

namespace
{
struct AttachSlot
{
    std::thread::id thread;   // default id = free slot
    MonoThread* managedThread;
    int count;
};

Mutex g_AttachLock;
AttachSlot g_AttachSlots[kScriptingAttachSlots];
}

int AttachCurrentThreadToScripting(MonoDomain* domain)
{
    const std::thread::id self = ThreadIdentity::CurrentThreadID();
    std::lock_guard<Mutex> lock(g_AttachLock);
    // The walk stops at the first slot that is the caller's or free: a thread is only ever found
    // before the first free slot.
    for (AttachSlot& slot : g_AttachSlots)
    {
        if (slot.thread == self)
        {
            ++slot.count;
            return 1;
        }
        if (slot.thread == std::thread::id())
        {
            slot.thread = self;
            slot.count = 1;
            slot.managedThread = mono_thread_attach(domain);
            return 1;
        }
    }
    return 0;
}

int DetachCurrentThreadFromScripting()
{
    const std::thread::id self = ThreadIdentity::CurrentThreadID();
    std::lock_guard<Mutex> lock(g_AttachLock);
    for (AttachSlot& slot : g_AttachSlots)
    {
        if (slot.thread != self)
            continue;
        if (--slot.count == 0)
        {
            mono_thread_detach(slot.managedThread);
            slot = AttachSlot();
        }
        return 1;
    }
    return 0;
}
