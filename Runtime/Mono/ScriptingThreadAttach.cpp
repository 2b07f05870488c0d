#include "Runtime/Mono/ScriptingThreadAttach.h"

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ThreadIdentity.h"

#include <mono/metadata/threads.h>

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
    g_AttachLock.Lock();
    int result = 0;
    // The walk stops at the first slot that is the caller's or free: a thread is only ever found
    // before the first free slot.
    for (AttachSlot& slot : g_AttachSlots)
    {
        if (slot.thread == self)
        {
            ++slot.count;
            result = 1;
            break;
        }
        if (slot.thread == std::thread::id())
        {
            slot.thread = self;
            slot.count = 1;
            slot.managedThread = mono_thread_attach(domain);
            result = 1;
            break;
        }
    }
    g_AttachLock.Unlock();
    return result;
}

int DetachCurrentThreadFromScripting()
{
    const std::thread::id self = ThreadIdentity::CurrentThreadID();
    g_AttachLock.Lock();
    int result = 0;
    for (AttachSlot& slot : g_AttachSlots)
    {
        if (slot.thread != self)
            continue;
        result = 1;
        if (--slot.count == 0)
        {
            mono_thread_detach(slot.managedThread);
            slot = AttachSlot();
        }
        break;
    }
    g_AttachLock.Unlock();
    return result;
}
