#pragma once
// Messages that native code sends to script methods of named game objects. Code that is not on
// the main thread, or not inside a frame, cannot call scripts: it queues the object's path, the
// method name and one parameter here, and once per pass of the player loop
// (ProcessSendMessageQueue) the main thread delivers them all, in order, like a script's
// SendMessage.
//
// Threads: QueueSendMessage from any thread. The pass holds the queue's mutex from its first
// message to the emptied array, so a producer that comes meanwhile waits and its message goes
// out in the next pass.
#include "Runtime/Threads/Mutex.h"

#include <cstdint>
#include <string>
#include <vector>

class GameObject;

// The argument of one message. Owns its string and its elements (nested arrays too).
struct SendMessageParam
{
    enum Type
    {
        kNone = 0,      // any type other than the four below: no argument object
        kInt = 2,
        kFloat = 3,
        kString = 4,
        kArray = 5,
    };

    int32_t type = kNone;
    int32_t intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;                // UTF-8 bytes for kString; empty for none
    std::vector<SendMessageParam> elements; // for kArray

    static SendMessageParam Int(int32_t value);
    static SendMessageParam Float(float value);
    static SendMessageParam String(const std::string& value);
    static SendMessageParam Array(std::vector<SendMessageParam> elements);
};

struct SendMessageRecord
{
    std::string objectPath;   // as for FindTransformByPath; empty finds nothing
    std::string methodName;
    SendMessageParam parameter;
};

class SendMessageQueue
{
public:
    SendMessageQueue() = default;
    SendMessageQueue(const SendMessageQueue&) = delete;
    SendMessageQueue& operator=(const SendMessageQueue&) = delete;

    // Any thread: takes the mutex, appends the record (the queue owns it from now on).
    void Queue(SendMessageRecord record);
    size_t GetCount();

private:
    friend void ProcessSendMessageQueue(SendMessageQueue& queue);
    Mutex m_Mutex;
    std::vector<SendMessageRecord> m_Messages;   // under m_Mutex
};

// The process's queue, created on first use; it lives until the process ends.
SendMessageQueue& GetSendMessageQueue();
inline void QueueSendMessage(SendMessageRecord record) { GetSendMessageQueue().Queue(std::move(record)); }

// Sends the method with the argument to the scripts of an active game object; true when any
// script had the method. Installed by the scripting runtime when it starts (main thread); until
// then no object has a receiver.
typedef bool (*SendMessageToScriptsFunction)(GameObject& gameObject, const char* methodName, const SendMessageParam& parameter);
void SetSendMessageToScripts(SendMessageToScriptsFunction send);

// Main thread, once per player-loop pass: delivers every queued message in order and empties the
// queue, also when every message failed. A path that finds no game object logs
// "SendMessage: object <path> not found!"; a message no script received logs
// "SendMessage: object <path> does not have receiver for function <method>!" (console lines).
void ProcessSendMessageQueue(SendMessageQueue& queue);
