/*
 * Drives a managed enumerator in a loop: Run calls MoveNext and Current, ProcessYield turns the
 * yielded value into a wait, and the wait's callback, ContinueCoroutine, leads back to Run. A step
 * that registers no wait takes no new reference, so the coroutine ends once the remaining holders
 * let go. Release carries out that end: it cuts the links to other coroutines, drops what was
 * waited for and frees the handles. The memory may outlive the end while a managed object still
 * points at the record. Reference counts and links are changed without a lock and so belong to the
 * main thread.
 */
#include "Runtime/Mono/Coroutine.h"

#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Network/WWW.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <atomic>
#include <mutex>

namespace
{
// Guards the hand-off of a record between its end (main thread) and the release of its managed
// object (the finaliser thread): whichever comes second deletes it, exactly once.
std::mutex g_ManagedHandOff;
// Atomic because a record can be deleted on the finaliser thread as well as the main one. Relaxed
// order is enough, since no other data is published through the count.
std::atomic<int> g_LiveRecords { 0 };
}

Coroutine::Coroutine()
{
    g_LiveRecords.fetch_add(1, std::memory_order_relaxed);
}

Coroutine::~Coroutine()
{
    g_LiveRecords.fetch_sub(1, std::memory_order_relaxed);
}

int Coroutine::GetLiveRecordCount()
{
    return g_LiveRecords.load(std::memory_order_relaxed);
}

namespace
{
// Delayed-call modes of the waits.
const int kNextFrameUpdatePass = kRunDynamicFrameRate | kWaitForNextFrame;   // 10

// A field of a managed class, looked up by name once per class (the class changes only when the
// assemblies are reloaded).
struct CachedField
{
    MonoClass* klass = nullptr;
    MonoClassField* field = nullptr;

    // Remembers one class at a time. A failed lookup is remembered too, so a missing field is
    // logged once per class rather than on every read.
    MonoClassField* Get(MonoClass* owner, const char* name)
    {
        if (owner != klass)
        {
            klass = owner;
            field = owner != nullptr ? mono_class_get_field_from_name(owner, name) : nullptr;
            if (owner != nullptr && field == nullptr)
                ErrorString(std::string("Field ") + name + " of " + mono_class_get_name(owner) + " is missing");
        }
        return field;
    }
};

// The native pointer a managed object keeps in its IntPtr field m_Ptr (declared by its class
// or a base class of the engine module).
void* ReadPointerField(MonoObject* object, MonoClass* declaringClass, CachedField& cache)
{
    MonoClassField* field = cache.Get(declaringClass, "m_Ptr");
    void* pointer = nullptr;
    if (field != nullptr)
        mono_field_get_value(object, field, &pointer);
    return pointer;
}

// One cache per declaring class: sharing one between classes would replace its entry, and repeat
// the lookup by name, at each switch.
CachedField g_CoroutinePtr;
CachedField g_AsyncOperationPtr;
CachedField g_WWWPtr;
CachedField g_WaitForSecondsSeconds;

const CommonScriptingClasses* GetCommonClassesOrNull()
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}

// True for base itself and for classes derived from it; interfaces are not considered. A null
// base, meaning a class that was not found, matches nothing.
bool IsInstanceOf(MonoClass* klass, MonoClass* base)
{
    return base != nullptr && mono_class_is_subclass_of(klass, base, 0);
}
}

MonoObject* Coroutine::GetEnumerator() const
{
    return ScriptingGCHandleGetTarget(m_EnumeratorHandle);
}

Coroutine* Coroutine::FromManaged(MonoObject* managedCoroutine)
{
    const CommonScriptingClasses* common = GetCommonClassesOrNull();
    if (managedCoroutine == nullptr || common == nullptr || common->coroutine == nullptr)
        return nullptr;
    return static_cast<Coroutine*>(ReadPointerField(managedCoroutine, common->coroutine, g_CoroutinePtr));
}

// With a null coroutine this only clears the managed object's pointer; the flag of a record bound
// earlier stays as it was.
void Coroutine::BindManaged(MonoObject* managedCoroutine, Coroutine* coroutine)
{
    const CommonScriptingClasses* common = GetCommonClassesOrNull();
    MonoClassField* field = common != nullptr ? g_CoroutinePtr.Get(common->coroutine, "m_Ptr") : nullptr;
    if (managedCoroutine == nullptr || field == nullptr)
        return;
    void* pointer = coroutine;
    // The field is an IntPtr, a value type, so Mono expects the address of the value and not the
    // value itself.
    mono_field_set_value(managedCoroutine, field, &pointer);
    if (coroutine != nullptr)
    {
        std::lock_guard<std::mutex> lock(g_ManagedHandOff);
        coroutine->m_IsReferencedByMono = 1;
    }
}

// The reference is counted before the call is queued and belongs to that call, whose cleanup,
// Release, gives it back. A record with one reference has two while a single call is pending.
void Coroutine::Schedule(float delay, int mode)
{
    ++m_RefCount;
    GetDelayedCallManager().ScheduleCall(&Coroutine::ContinueCoroutine, m_Behaviour, delay, this, 0.0f, &Coroutine::Release, mode);
}

void Coroutine::ContinueCoroutine(Object* owner, void* userData)
{
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    // A stopped coroutine has no behaviour, so a late call ends here. The call's reference is not
    // dropped here but by its cleanup.
    if (coroutine->m_Behaviour == nullptr || static_cast<Object*>(coroutine->m_Behaviour) != owner)
    {
        ErrorString("Coroutine continue failure");
        return;
    }
    if (WWW* download = coroutine->m_Download)
    {
        if (!download->IsDone())
        {
            coroutine->Schedule(0.0f, kNextFrameUpdatePass);
            return;
        }
        // Cleared before the release so that the coroutine's end does not release the same
        // download again.
        coroutine->m_Download = nullptr;
        download->Release();
    }
    Run(coroutine);
}

void Coroutine::Run(Coroutine* coroutine)
{
    // The step's own reference: the coroutine may be stopped (and released) while it runs.
    ++coroutine->m_RefCount;
    MonoException* exception = nullptr;
    bool keepLooping = false;
    if (MonoObject* enumerator = coroutine->GetEnumerator())
    {
        ScriptingInvocation moveNext(coroutine->m_MoveNext);
        moveNext.object = enumerator;
        moveNext.objectInstanceIDContextForException = coroutine->m_Behaviour;
        keepLooping = moveNext.InvokeBool(&exception);
    }
    else
    {
        ErrorString("Coroutine enumerator was collected while the coroutine was running");
    }

    // Read before Release, because the record may be deleted by it. A count of 1 means only the
    // step's own reference is left, so Release ends the coroutine; with 2, one remains and the
    // record can still be used below.
    const int count = coroutine->m_RefCount;
    Release(coroutine);
    if (count == 1)
        return;   // stopped during the step, and now gone
    if (exception != nullptr)
        return;

    if (!keepLooping)
    {
        // Finished: the coroutine waiting for this one continues now.
        if (Coroutine* waiter = coroutine->m_ContinueWhenFinished)
        {
            // Both directions of the link are cut first, so the waiter can wait for something else
            // during its step and no later Release drops the link's reference a second time. That
            // reference keeps the waiter alive through Run and is given back right after. A chain
            // of waiters resumes nested, within the same call.
            coroutine->m_ContinueWhenFinished = nullptr;
            waiter->m_WaitingFor = nullptr;
            if (waiter->m_Behaviour != nullptr)
                Run(waiter);
            Release(waiter);
        }
        return;
    }
    // Stopped during the step but still referenced elsewhere: Current is not asked for and no new
    // wait is made.
    if (coroutine->m_Behaviour == nullptr)
        return;

    // Fetched again through the handle, since MoveNext ran managed code and the collector may have
    // moved the object meanwhile.
    MonoObject* enumerator = coroutine->GetEnumerator();
    ScriptingInvocation current(coroutine->m_Current);
    current.object = enumerator;
    current.objectInstanceIDContextForException = coroutine->m_Behaviour;
    MonoObject* value = enumerator != nullptr ? current.InvokeChecked(&exception) : nullptr;
    if (exception != nullptr)
        return;
    if (value == nullptr)
    {
        coroutine->Schedule(0.0f, kNextFrameUpdatePass);
        return;
    }
    coroutine->ProcessYield(value);
}

// The first matching class decides, and derived classes count as their base. A branch that returns
// without queuing a call or registering a wait leaves the coroutine with no further step.
void Coroutine::ProcessYield(MonoObject* current)
{
    const CommonScriptingClasses* common = GetCommonClassesOrNull();
    MonoClass* klass = mono_object_get_class(current);
    if (common == nullptr)
    {
        Schedule(0.0f, kNextFrameUpdatePass);
        return;
    }

    if (IsInstanceOf(klass, common->waitForSeconds))
    {
        // Stays 0 when the field is missing, which gives the same wait as yielding null. A value
        // of 2.5 queues the step with a delay of 2.5 in the same update pass.
        float seconds = 0.0f;
        if (MonoClassField* field = g_WaitForSecondsSeconds.Get(common->waitForSeconds, "m_Seconds"))
            mono_field_get_value(current, field, &seconds);
        Schedule(seconds, kNextFrameUpdatePass);
        return;
    }
    if (IsInstanceOf(klass, common->waitForFixedUpdate))
    {
        Schedule(0.0f, kRunFixedFrameRate);
        return;
    }
    if (IsInstanceOf(klass, common->waitForEndOfFrame))
    {
        Schedule(0.0f, kEndOfFrame);
        return;
    }
    if (IsInstanceOf(klass, common->coroutine))
    {
        Coroutine* other = FromManaged(current);
        // A coroutine that finished in its first step has no record: it is done too.
        if (other == nullptr || other->m_DoneRunning)
        {
            // Nothing to wait for, so the next step runs at once, nested in the current one,
            // without losing a frame.
            ContinueCoroutine(m_Behaviour, this);
            return;
        }
        if (other->m_ContinueWhenFinished != nullptr)
        {
            LogMessage("Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can wait for another coroutine!", 0,
                       __FILE__, __LINE__, kLogModeInfo, m_Behaviour->GetInstanceID(), 0);
            return;
        }
        // This reference belongs to the link. It is given back by Run when the other coroutine
        // finishes, or by Release when the other ends without finishing.
        ++m_RefCount;
        other->m_ContinueWhenFinished = this;
        m_WaitingFor = other;
        return;
    }
    if (common->www != nullptr && IsInstanceOf(klass, common->www))
    {
        // A disposed download (or one never started) ends the coroutine. Otherwise it is
        // checked once per frame until it is done.
        WWW* download = static_cast<WWW*>(ReadPointerField(current, common->www, g_WWWPtr));
        if (download == nullptr)
            return;
        download->Retain();
        m_Download = download;
        Schedule(0.0f, kNextFrameUpdatePass);
        return;
    }
    if (IsInstanceOf(klass, common->asyncOperation))
    {
        AsyncOperation* operation = static_cast<AsyncOperation*>(ReadPointerField(current, common->asyncOperation, g_AsyncOperationPtr));
        if (operation != nullptr)
        {
            if (operation->IsFinished())
            {
                Schedule(0.0f, kNextFrameUpdatePass);
                return;
            }
            // An operation has room for one callback; registering another would displace the
            // coroutine already waiting. The latecomer goes on in the next frame instead.
            if (operation->HasCoroutineCallback())
            {
                ErrorString("This asynchronous operation is already being yielded from another coroutine. An asynchronous operation can only be yielded once.");
                Schedule(0.0f, kNextFrameUpdatePass);
                return;
            }
            ++m_RefCount;
            operation->SetCoroutineCallback(&Coroutine::ContinueCoroutine, m_Behaviour, this, &Coroutine::Release);
            operation->Retain();
            m_AsyncOperation = operation;
            return;
        }
    }
    // Anything else (an integer, a string, an operation without native part) waits one frame.
    Schedule(0.0f, kNextFrameUpdatePass);
}

void Coroutine::ReleaseKeeper()
{
    // Both objects are fetched before the handle is freed, and the handle is freed before the
    // early returns, so no path leaks it. If either object has been collected, there is no list
    // entry to remove.
    MonoObject* keeper = ScriptingGCHandleGetTarget(m_KeeperHandle);
    MonoObject* enumerator = GetEnumerator();
    ScriptingGCHandleFree(m_KeeperHandle);
    m_KeeperHandle = 0;
    const CommonScriptingClasses* common = GetCommonClassesOrNull();
    MonoManager* manager = GetMonoManagerPtr();
    if (keeper == nullptr || enumerator == nullptr || common == nullptr || manager == nullptr)
        return;
    ScriptingInvocation remove(manager->GetScriptingMethodRegistry().GetMethod(common->monoBehaviour, "Internal_RemoveCoroutineEnumerator", kScriptingMethodInstanceOnly));
    if (remove.method == nullptr)
        return;
    remove.object = keeper;
    remove.arguments.AddObject(enumerator);
    remove.Invoke();
}

// Only the drop to zero goes past the first check: from 2 to 1 nothing else happens. Ending one
// coroutine can end its waiter too, through the nested Release.
void Coroutine::Release(void* userData)
{
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    if (--coroutine->m_RefCount > 0)
        return;

    coroutine->m_DoneRunning = true;
    if (Coroutine* waiter = coroutine->m_ContinueWhenFinished)
    {
        // The waiter never resumes.
        coroutine->m_ContinueWhenFinished = nullptr;
        waiter->m_WaitingFor = nullptr;
        Release(waiter);
    }
    if (Coroutine* waitedFor = coroutine->m_WaitingFor)
    {
        // Only the link is cleared. This coroutine's count is already zero, so there is no
        // reference left to drop for it.
        waitedFor->m_ContinueWhenFinished = nullptr;
        coroutine->m_WaitingFor = nullptr;
    }
    coroutine->RemoveFromList();
    coroutine->m_Behaviour = nullptr;
    if (AsyncOperation* operation = coroutine->m_AsyncOperation)
    {
        coroutine->m_AsyncOperation = nullptr;
        operation->SetCoroutineCallback(nullptr, nullptr, nullptr, nullptr);
        operation->Release();
    }
    if (WWW* download = coroutine->m_Download)
    {
        coroutine->m_Download = nullptr;
        download->Release();
    }
    // Must come before the enumerator's handle is freed, because it reads the enumerator through
    // that handle to name the list entry.
    coroutine->ReleaseKeeper();
    ScriptingGCHandleFree(coroutine->m_EnumeratorHandle);
    coroutine->m_EnumeratorHandle = 0;
    bool unreferenced = false;
    {
        std::lock_guard<std::mutex> lock(g_ManagedHandOff);
        // Set last, when nothing of the end remains to be done: from here the finaliser thread may
        // delete the record. With the managed flag set, the record must not be touched after the
        // lock is left; with it clear, the deletion falls to this call.
        coroutine->m_Ended = true;
        unreferenced = coroutine->m_IsReferencedByMono == 0;
    }
    if (unreferenced)
        delete coroutine;
}

void Coroutine::CleanupCoroutine(void* userData)
{
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    if (coroutine == nullptr)
        return;
    {
        // A coroutine that has not finished ending (references remain, or Release is still
        // ending it on the main thread) is left to Release, which deletes it once it sees the
        // flag cleared.
        std::lock_guard<std::mutex> lock(g_ManagedHandOff);
        // Never bound, or already given up by an earlier call: the record is not this call's to
        // delete.
        if (coroutine->m_IsReferencedByMono == 0)
            return;
        if (!coroutine->m_Ended)
        {
            coroutine->m_IsReferencedByMono = 0;
            return;
        }
    }
    // Release takes the record out of its list before marking it ended, so an ended record still
    // in a list breaks that order.
    if (coroutine->IsInList())
        AssertString("coroutine->m_Node.is_attached()");
    delete coroutine;
}
