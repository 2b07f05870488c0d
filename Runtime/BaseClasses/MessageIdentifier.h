#pragma once
// MessageIdentifier: one static object per engine message ("OnTriggerEnter", "OnLayersChanged",
// ...). Identifiers join the message registry when they are constructed (static
// initialisation) with message ID -1; MessageHandler::Initialize numbers the ordinary messages
// 0, 1, 2 ... in byte-wise name order, and the notification manager numbers the notification
// messages in a list of its own. MessageData is what a sender passes along with a message.
#include "Runtime/BaseClasses/ScriptingBridge.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>

// Parameter classes that are no engine class.
enum MessageParameterClass
{
    kNoMessageParameter = 0,
    kIntMessageParameter = 100000,
    kBoolMessageParameter = 100001,
    kFloatMessageParameter = 100002,
    kScriptObjectMessageParameter = 100003,   // a managed object, in MessageData::scriptObject
    kCollisionMessageParameter = 100004,      // a pointer to a collision record
    kVelocityMessageParameter = 100005,       // a pointer to three floats; native receivers only
    kAnimatorMoveMessageParameter = 100006,   // a pointer to the animator's movement record; native only
};

// What a sender passes: the parameter class, one data word and a managed object. The data word
// holds the int, the bool, the float's bits, or a pointer to the parameter object or record; it
// is pointer-wide so that pointers fit on 64-bit.
struct MessageData
{
    int32_t parameterClass = kNoMessageParameter;
    intptr_t data = 0;
    ScriptingObjectPtr scriptObject = nullptr;

    MessageData() = default;

    void SetInt(int value) { parameterClass = kIntMessageParameter; data = value; }
    void SetBool(bool value) { parameterClass = kBoolMessageParameter; data = value ? 1 : 0; }
    void SetFloat(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        parameterClass = kFloatMessageParameter;
        data = static_cast<intptr_t>(bits);
    }
    // An engine object (parameterClass = its class ID) or a record (a pseudo class).
    void SetPointer(const void* pointer, int32_t parameterClassID)
    {
        parameterClass = parameterClassID;
        data = reinterpret_cast<intptr_t>(pointer);
    }
    void SetScriptObject(ScriptingObjectPtr object)
    {
        parameterClass = kScriptObjectMessageParameter;
        scriptObject = object;
    }

    int GetInt() const { return static_cast<int>(data); }
    bool GetBool() const { return data != 0; }
    float GetFloat() const
    {
        const uint32_t bits = static_cast<uint32_t>(data);
        float value;
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }
    template<class T>
    T* GetPointer() const { return reinterpret_cast<T*>(data); }
};

class MessageIdentifier
{
public:
    enum Options
    {
        kNoOptions = 0,
        kSendToScripts = 1,              // script components may implement and receive it
        kUseNotificationManager = 2,     // a notification: numbered apart, posted to observers
        kDontSendToDisabled = 4,         // script components receive it only while enabled
    };

    // Stores the fields with message ID -1 and appends the identifier to the registry.
    // Identifiers are static objects that live for the whole process.
    MessageIdentifier(const char* name, int options = kNoOptions, int parameterClassID = kNoMessageParameter,
                      const char* scriptParameterType = nullptr);
    // Copies (the numbered records, sorted lists) are not in the registry.
    MessageIdentifier(const MessageIdentifier& other);
    MessageIdentifier& operator=(const MessageIdentifier& other);
    // A registered identifier leaves the registry (only identifiers of a shorter life, such as
    // a test's, are ever destroyed before the process ends).
    ~MessageIdentifier();

    const char* messageName;
    const char* scriptParameterType;   // managed parameter type a script method must take, or null
    int32_t messageID;                 // -1 until numbered
    int32_t parameterClassID;
    int32_t options;

    bool HasOption(int option) const { return (options & option) != 0; }

    // Byte-wise name order (std::string compares as unsigned char).
    typedef std::map<std::string, MessageIdentifier> SortedMessages;

    // For every registered identifier whose notification bit equals notification, in registry
    // order: inserts name -> copy unless the name is there already; a second definition with
    // another parameter (class or script type) or other options is reported and the first one
    // stays.
    static void BuildSortedMessageList(SortedMessages& out, bool notification);

private:
    bool m_Registered;
};

// The registry: every constructed identifier in construction order (on the Permanent label).
dynamic_array<MessageIdentifier*>& GetMessageIdentifierRegistry();
// Frees the registry list at shutdown; the identifiers themselves are static.
void CleanupMessageIdentifierRegistry();
