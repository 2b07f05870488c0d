#pragma once
// Message dispatch: per-class handler tables with inheritance from base classes, and a
// class x message bit matrix that turns "does this class handle this message" into one bit
// test, done before a receiver is even resolved.
//
// Start-up order: MessageHandler::Initialize numbers the messages right after the class
// registry is built; the classes' init callbacks then register their handlers
// (RegisterMessageCallback, RegisterAllMessagesHandler) into a temporary set of forwarders;
// MessageHandler::InheritHandlers (graphics step, after the post-init callbacks) merges each
// class's bases into it, checks the declared parameter classes and builds the matrix. No
// message may be sent before that. Main thread only.
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <map>
#include <string>

class Object;

// A native handler, or the general callback of a class (script components): called with the
// receiver, the message ID and the data.
typedef void MessageCallback(Object* receiver, int messageID, MessageData& data);
// Whether the receiver implements a message its general callback would get; called with empty
// message data.
typedef bool CanHandleMessageCallback(Object* receiver, int messageID, MessageData& data);

// The handlers of one class.
class MessageForwarder
{
public:
    MessageForwarder();

    // The handler for the message ID, else the general callback, with (receiver, ID, data).
    void HandleMessage(Object* receiver, int messageID, MessageData& data) const;
    // Own handler for the message, or a general callback and the message goes to scripts.
    bool HasMessageCallback(const MessageIdentifier& message) const;
    // Own handler: true. Else false without a general callback or when the message does not go
    // to scripts; else the can-handle callback's answer.
    bool CanHandleMessage(Object* receiver, const MessageIdentifier& message) const;

    void RegisterMessageCallback(int messageID, MessageCallback* handler, int parameterClassID);
    void RegisterAllMessagesCallback(MessageCallback* general, CanHandleMessageCallback* canHandle);
    // Takes every handler of base this forwarder lacks (with its declared parameter class), and
    // base's general and can-handle callbacks when this one has no general callback.
    void AddBaseMessages(const MessageForwarder& base);

    MessageCallback* GetMessageCallback(int messageID) const;
    // The parameter class the handler for messageID declared; 0 = not declared.
    int GetExpectedParameter(int messageID) const;
    MessageCallback* GetGeneralCallback() const { return m_GeneralMessage; }

private:
    dynamic_array<MessageCallback*> m_SupportedMessages;    // by message ID; null = none
    dynamic_array<int32_t> m_SupportedMessagesParameter;    // by message ID; 0 = not declared
    MessageCallback* m_GeneralMessage;
    CanHandleMessageCallback* m_CanHandleGeneralMessage;
};

// One forwarder per class ID, as the init callbacks fill them.
class MessageForwarders
{
public:
    MessageForwarders();

    // Only for classes derived from Component. The array grows to cover the highest class ID
    // derived from Component (worked out on first use from the class registry).
    void RegisterMessageCallback(int classID, const MessageIdentifier& message, MessageCallback* handler, int parameterClassID);
    void RegisterAllMessagesHandler(int classID, MessageCallback* general, CanHandleMessageCallback* canHandle);

    dynamic_array<MessageForwarder>& GetForwarders() { return m_Forwarders; }

private:
    bool Grow(int classID);

    dynamic_array<MessageForwarder> m_Forwarders;
    int m_HighestComponentClassID;   // -1 until worked out
};

class MessageHandler
{
public:
    MessageHandler();

    // Numbers the ordinary messages 0, 1, 2 ... in byte-wise name order and writes each
    // registered identifier's ID.
    void Initialize();
    // Builds the handler tables and the bit matrix from the forwarders the init callbacks
    // filled, then frees those.
    void InheritHandlers();
    // The same from a given set (left as it was merged).
    void InheritHandlers(MessageForwarders& forwarders);

    // The bit: objects of the class handle the message.
    bool HasMessageBit(int classID, int messageID) const
    {
        if (static_cast<unsigned>(classID) >= static_cast<unsigned>(m_ClassCount)
            || static_cast<unsigned>(messageID) >= static_cast<unsigned>(m_MessageCount))
            return false;
        const unsigned bit = static_cast<unsigned>(classID) + static_cast<unsigned>(messageID) * static_cast<unsigned>(m_ClassCount);
        return (m_SupportedMessages[bit >> 5] >> (bit & 31)) & 1u;
    }
    bool HasMessageCallback(int classID, const MessageIdentifier& message) const;
    bool CanHandleMessage(Object* receiver, int classID, const MessageIdentifier& message) const;
    // Calls the class's handler (or general callback); the caller has tested the bit.
    void HandleMessage(Object* receiver, int classID, int messageID, MessageData& data) const
    {
        m_Forwarders[classID].HandleMessage(receiver, messageID, data);
    }

    const MessageIdentifier& GetMessage(int messageID) const { return m_MessageIDToIdentifier[messageID]; }
    int GetParameterClassID(int messageID) const { return m_MessageIDToIdentifier[messageID].parameterClassID; }
    const char* GetMessageName(int messageID) const { return m_MessageIDToIdentifier[messageID].messageName; }
    // The ID of a numbered message name, or -1.
    int MessageNameToIndex(const std::string& name) const;
    // Numbered messages (known from Initialize on).
    int GetMessageCount() const { return static_cast<int>(m_MessageIDToIdentifier.size()); }
    int GetClassCount() const { return m_ClassCount; }

private:
    dynamic_array<uint32_t> m_SupportedMessages;          // bit (class ID + message ID * C)
    dynamic_array<MessageForwarder> m_Forwarders;         // by class ID
    int m_ClassCount;                                     // C
    int m_MessageCount;                                   // M, as the matrix was built
    dynamic_array<MessageIdentifier> m_MessageIDToIdentifier;
    std::map<std::string, int> m_MessageNameToIndex;
};

// The engine's handler.
MessageHandler& GetMessageHandler();

// Registration from class init callbacks, into the forwarders that InheritHandlers consumes.
void RegisterMessageCallback(int classID, const MessageIdentifier& message, MessageCallback* handler, int parameterClassID);
void RegisterAllMessagesHandler(int classID, MessageCallback* general, CanHandleMessageCallback* canHandle);

// Delivers the message to the object when its class handles it.
void SendMessageToObject(Object& object, const MessageIdentifier& message, MessageData& data);
