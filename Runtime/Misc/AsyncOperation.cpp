#include "Runtime/Misc/AsyncOperation.h"

#include "Runtime/BaseClasses/Object.h"

#include <mutex>

void AsyncOperation::Retain()
{
    std::lock_guard<Mutex> lock(m_Mutex);
    ++m_ReferenceCount;
}

void AsyncOperation::Release()
{
    int32_t count = 0;
    {
        std::lock_guard<Mutex> lock(m_Mutex);
        count = --m_ReferenceCount;
    }
    // The mutex is a member: it must be free before the object goes.
    if (count == 0)
        delete this;
}

int32_t AsyncOperation::GetReferenceCount()
{
    std::lock_guard<Mutex> lock(m_Mutex);
    return m_ReferenceCount;
}

void AsyncOperation::SetCoroutineCallback(CoroutineCallback callback, Object* object, void* userData, CoroutineCleanup cleanup)
{
    m_CoroutineCallback = callback;
    m_WaitingInstanceID = object != nullptr ? object->GetInstanceID() : 0;
    m_CoroutineUserData = userData;
    m_CoroutineCleanup = cleanup;
}

void AsyncOperation::InvokeCoroutine()
{
    if (m_CoroutineCallback == nullptr)
        return;
    // Forget the registration before calling out, so that a callback that reaches this
    // operation again cannot run the waiter twice.
    const CoroutineCallback callback = m_CoroutineCallback;
    const CoroutineCleanup cleanup = m_CoroutineCleanup;
    void* const userData = m_CoroutineUserData;
    const int32_t waitingID = m_WaitingInstanceID;
    m_CoroutineCallback = nullptr;

    // Coroutines belong to a script component; without one there is nothing to resume.
    if (waitingID != 0)
    {
        if (Object* object = InstanceIDToObject(waitingID))
            callback(object, userData);
    }
    if (cleanup != nullptr)
        cleanup(userData);
}

void AsyncOperation::CleanupCoroutine()
{
    if (m_CoroutineCallback == nullptr)
        return;
    m_CoroutineCallback = nullptr;
    if (m_CoroutineCleanup != nullptr)
        m_CoroutineCleanup(m_CoroutineUserData);
}
