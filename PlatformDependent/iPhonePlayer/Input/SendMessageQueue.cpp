/*
 * Carries messages from native code to script methods through an array guarded by a mutex. Queue
 * appends a record; ProcessSendMessageQueue takes the whole array, looks up each target by its
 * path and hands the message to the function installed with SetSendMessageToScripts. A message
 * that cannot be delivered is logged and dropped, not queued again.
 */
#include "PlatformDependent/iPhonePlayer/Input/SendMessageQueue.h"

#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/GameObjects/Transform.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <atomic>
#include <utility>

namespace
{
// The release store and the acquire load pair up: a pass that sees the function also sees
// everything written before it was installed.
std::atomic<SendMessageToScriptsFunction> s_SendToScripts{nullptr};

// Unlocks on every path out of the pass.
class QueueLock
{
public:
    explicit QueueLock(Mutex& mutex) : m_Mutex(mutex) { m_Mutex.Lock(); }
    ~QueueLock() { m_Mutex.Unlock(); }
    QueueLock(const QueueLock&) = delete;
    QueueLock& operator=(const QueueLock&) = delete;

private:
    Mutex& m_Mutex;
};
}

SendMessageParam SendMessageParam::Int(int32_t value)
{
    // Only the member that matches type is set; the others keep their defaults. The same holds for
    // the three makers below.
    SendMessageParam parameter;
    parameter.type = kInt;
    parameter.intValue = value;
    return parameter;
}

SendMessageParam SendMessageParam::Float(float value)
{
    SendMessageParam parameter;
    parameter.type = kFloat;
    parameter.floatValue = value;
    return parameter;
}

SendMessageParam SendMessageParam::String(const std::string& value)
{
    SendMessageParam parameter;
    parameter.type = kString;
    parameter.stringValue = value;
    return parameter;
}

SendMessageParam SendMessageParam::Array(std::vector<SendMessageParam> elements)
{
    SendMessageParam parameter;
    parameter.type = kArray;
    parameter.elements = std::move(elements);
    return parameter;
}

void SendMessageQueue::Queue(SendMessageRecord record)
{
    QueueLock lock(m_Mutex);
    m_Messages.push_back(std::move(record));
}

size_t SendMessageQueue::GetCount()
{
    QueueLock lock(m_Mutex);
    return m_Messages.size();
}

SendMessageQueue& GetSendMessageQueue()
{
    static SendMessageQueue* queue = new SendMessageQueue();   // never destroyed: producers may outlive exit
    return *queue;
}

void SetSendMessageToScripts(SendMessageToScriptsFunction send)
{
    s_SendToScripts.store(send, std::memory_order_release);
}

void ProcessSendMessageQueue(SendMessageQueue& queue)
{
    // Held while the scripts run, so a slow receiver also delays other threads that call Queue or
    // GetCount.
    QueueLock lock(queue.m_Mutex);
    const SendMessageToScriptsFunction send = s_SendToScripts.load(std::memory_order_acquire);
    // The pass works on the messages queued before it: a script it calls that queues another
    // (the mutex is recursive) appends to the emptied array, delivered in the next pass.
    std::vector<SendMessageRecord> messages;
    messages.swap(queue.m_Messages);
    for (const SendMessageRecord& message : messages)
    {
        // The path is resolved at delivery, not when queued, so an object created in between is
        // found. Each message looks it up anew, because an earlier receiver may have changed the
        // scene.
        Transform* transform = FindTransformByPath(message.objectPath.c_str());
        GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        if (gameObject == nullptr)
        {
            LogPrintf("SendMessage: object %s not found!\n", message.objectPath.c_str());
            continue;
        }
        // With no function installed the test stops at null, and the message is logged as having
        // no receiver.
        const bool received = send != nullptr && send(*gameObject, message.methodName.c_str(), message.parameter);
        if (!received)
            LogPrintf("SendMessage: object %s does not have receiver for function %s!\n", message.objectPath.c_str(), message.methodName.c_str());
    }
}
