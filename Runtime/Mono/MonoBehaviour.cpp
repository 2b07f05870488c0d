#include "Runtime/Mono/MonoBehaviour.h"

#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingWrapper.h"
#include "Runtime/Utilities/Logging.h"

#include <mono/metadata/object.h>

#include <cstdio>

MonoBehaviour::MonoBehaviour(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode)
{
}

MonoBehaviour::~MonoBehaviour()
{
    LockObjectCreation();
    ReleaseMonoInstance();
    StopAllCoroutines();
    UnlockObjectCreation();
}

void MonoBehaviour::Deactivate(DeactivateOperation operation)
{
    if (static_cast<int>(operation) != 1)
        StopAllCoroutines();
    Behaviour::Deactivate(operation);
}

MonoScript* MonoBehaviour::GetScript() const
{
    return m_Script;
}

void MonoBehaviour::SetScript(MonoScript* script)
{
    m_Script = PPtr<MonoScript>(script);
}

void MonoBehaviour::ReleaseMonoInstance()
{
    if (GetCachedScriptingObject() != nullptr)
        SetScriptObject(nullptr);
}

void MonoBehaviour::ReleaseForDestroyedScript()
{
    if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
        calls->CancelAllCalls(this);
    ReleaseMonoInstance();
}

Coroutine* MonoBehaviour::StartCoroutine(MonoObject* enumerator, ScriptingMethod* sourceMethod)
{
    MonoManager* manager = GetMonoManagerPtr();
    ScriptingMethod* moveNext = nullptr;
    ScriptingMethod* current = nullptr;
    if (manager != nullptr && enumerator != nullptr)
    {
        ScriptingMethodRegistry& registry = manager->GetScriptingMethodRegistry();
        const CommonScriptingClasses& common = manager->GetCommonClasses();
        moveNext = ScriptingMethodForObject(enumerator, registry.GetRecordForMethod(common.iEnumeratorMoveNext));
        current = ScriptingMethodForObject(enumerator, registry.GetRecordForMethod(common.iEnumeratorGetCurrent));
    }
    if (moveNext == nullptr || current == nullptr)
    {
        char message[512];
        if (sourceMethod != nullptr)
            std::snprintf(message, sizeof(message), "Coroutine '%s' couldn't be started!", ScriptingMethodGetName(sourceMethod));
        else
            std::snprintf(message, sizeof(message), "Coroutine couldn't be started!");
        LogMessage(message, 0, __FILE__, __LINE__, kLogModeInfo, GetInstanceID(), 0);
        return nullptr;
    }

    Coroutine* coroutine = new Coroutine();
    coroutine->m_EnumeratorHandle = ScriptingGCHandleNewWeak(enumerator);
    coroutine->m_MoveNext = moveNext;
    coroutine->m_Current = current;
    coroutine->m_SourceMethod = sourceMethod;
    coroutine->m_Behaviour = this;
    m_ActiveCoroutines.push_back(*coroutine);

    // The instance keeps the enumerator alive while the coroutine runs.
    if (MonoObject* instance = GetInstance())
    {
        ScriptingInvocation keep(manager->GetScriptingMethodRegistry().GetMethod(manager->GetCommonClasses().monoBehaviour,
                                                                                  "Internal_AddCoroutineEnumerator", kScriptingMethodInstanceOnly));
        if (keep.method != nullptr && mono_object_isinst(instance, manager->GetCommonClasses().monoBehaviour) != nullptr)
        {
            keep.object = instance;
            keep.arguments.AddObject(enumerator);
            keep.objectInstanceIDContextForException = this;
            keep.Invoke();
            coroutine->m_KeeperHandle = ScriptingGCHandleNewWeak(instance);
        }
    }

    Coroutine::Run(coroutine);
    const int count = coroutine->m_RefCount;
    Coroutine::Release(coroutine);
    return count < 2 ? nullptr : coroutine;
}

void MonoBehaviour::StopAllCoroutines()
{
    if (m_ActiveCoroutines.empty())
        return;
    // Their cleanups release the records they hold.
    if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
        calls->CancelCallsMatchingEither(this, &Coroutine::ContinueCoroutine, &Coroutine::ContinueCoroutine);
    // A release may end (and unlink) other records of the list: take the first one each time.
    while (!m_ActiveCoroutines.empty())
    {
        Coroutine& coroutine = m_ActiveCoroutines.front();
        coroutine.RemoveFromList();
        coroutine.m_Behaviour = nullptr;
        if (Coroutine* waitedFor = coroutine.m_WaitingFor)
        {
            waitedFor->m_ContinueWhenFinished = nullptr;
            coroutine.m_WaitingFor = nullptr;
            Coroutine::Release(&coroutine);
        }
        else if (coroutine.m_AsyncOperation != nullptr)
        {
            Coroutine::Release(&coroutine);
        }
    }
}
