#pragma once
// A coroutine: a managed enumerator that a script component steps over several frames. After
// each step the type of the yielded value decides when the next one runs: the next frame, after
// some seconds, at the next fixed step, at the end of the frame, when another coroutine ends or
// when an asynchronous operation is done. The waits are delayed calls (DelayedCallManager) or the
// operation's own callback. Main thread only.
//
// The record is reference counted: the running step, each pending delayed call or operation
// wait, and the link from a waited-for coroutine each hold one reference. A managed Coroutine
// object that refers to the record (IsReferencedByMono) keeps the memory, not the coroutine.
//
// The enumerator is held through a weak GC handle (the collector may move it); what keeps it
// alive is its owner's script instance, which lists the enumerators of its running coroutines
// (MirelEngine.MonoBehaviour) until the record is done.
#include "Runtime/Mono/ScriptingTypes.h"
#include "Runtime/Utilities/LinkedList.h"

#include <cstdint>

class AsyncOperation;
class WWW;
class MonoBehaviour;
class Object;
struct ScriptingMethod;

class Coroutine : public ListElement
{
public:
    // One step: MoveNext, then Current and the wait it asks for.
    static void Run(Coroutine* coroutine);
    // Delayed-call and operation callback: steps the coroutine when owner still runs it;
    // otherwise logs "Coroutine continue failure". While the coroutine waits for a download
    // that is not done, it only checks again in the next frame.
    static void ContinueCoroutine(Object* owner, void* coroutine);
    // Drops one reference; the last one ends the coroutine (see Coroutine.cpp). Also the cleanup
    // of every wait made for a coroutine.
    static void Release(void* coroutine);
    // The managed Coroutine object that referred to the record is gone: deletes the record when
    // nothing else holds it, else leaves that to Release. Any thread: the runtime's finaliser
    // thread calls it while the main thread may be ending the same coroutine.
    static void CleanupCoroutine(void* coroutine);
    // Records alive in the process (made and not yet deleted).
    static int GetLiveRecordCount();

    // The record behind a managed MirelEngine.Coroutine object (its m_Ptr field); null for null.
    static Coroutine* FromManaged(MonoObject* managedCoroutine);
    // Writes the record into a managed Coroutine object and marks the record as referred to.
    static void BindManaged(MonoObject* managedCoroutine, Coroutine* coroutine);

    // The enumerator; null once it is gone. Valid only during the calling native call.
    MonoObject* GetEnumerator() const;
    MonoBehaviour* GetBehaviour() const { return m_Behaviour; }
    int GetRefCount() const { return m_RefCount; }
    bool IsDone() const { return m_DoneRunning; }
    bool IsReferencedByMono() const { return m_IsReferencedByMono != 0; }
    Coroutine* GetWaitingFor() const { return m_WaitingFor; }
    Coroutine* GetContinueWhenFinished() const { return m_ContinueWhenFinished; }

private:
    friend class MonoBehaviour;
    Coroutine();
    ~Coroutine();

    // Queues a step on the owner's delayed calls (one more reference, released by the call's
    // cleanup).
    void Schedule(float delay, int mode);
    // Applies the wait rules to the yielded value.
    void ProcessYield(MonoObject* current);
    // Takes the enumerator out of the owner instance's list of running enumerators.
    void ReleaseKeeper();

    ScriptingGCHandle m_EnumeratorHandle = 0;   // weak, tracks resurrection
    ScriptingGCHandle m_KeeperHandle = 0;       // weak: the owner's script instance that lists the enumerator
    ScriptingMethod* m_SourceMethod = nullptr;  // the script method that returned the enumerator; may be null
    ScriptingMethod* m_MoveNext = nullptr;      // the enumerator's own implementations
    ScriptingMethod* m_Current = nullptr;
    MonoBehaviour* m_Behaviour = nullptr;       // the owner; null once stopped
    int32_t m_RefCount = 1;
    int32_t m_IsReferencedByMono = 0;
    bool m_DoneRunning = false;
    // Set by Release once the coroutine's end is complete; it and m_IsReferencedByMono change
    // only under the hand-off mutex, which decides whether Release or the managed object's
    // release deletes the record.
    bool m_Ended = false;
    Coroutine* m_ContinueWhenFinished = nullptr;   // the coroutine waiting for this one
    Coroutine* m_WaitingFor = nullptr;             // the coroutine this one waits for
    AsyncOperation* m_AsyncOperation = nullptr;    // retained while waited for
    WWW* m_Download = nullptr;                     // a download waited for; retained
};
