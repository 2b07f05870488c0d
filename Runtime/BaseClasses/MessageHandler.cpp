/*
 * Collects message handlers per class, merges those of base classes into derived ones and
 * condenses the outcome into a bit matrix that senders test before they dispatch. The free
 * registration functions fill a temporary MessageForwarders, which MessageHandler::InheritHandlers
 * copies into the handler and then destroys. MessageHandler::Initialize has to run before any
 * registration, because handlers are stored by message ID and a message without one is refused.
 * After that, SendMessageToObject reads the bit for the receiver's class, and that class's
 * forwarder picks the specific handler or the general callback.
 */
#include "Runtime/BaseClasses/MessageHandler.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <cstdio>
#include <new>

namespace
{
    // Filled by the init callbacks, consumed by MessageHandler::InheritHandlers.
    MessageForwarders* g_RegisteredForwarders = nullptr;

    MessageForwarders& GetRegisteredForwarders()
    {
        // Created by whichever registration comes first, so the init callbacks need no set-up call
        // or order among themselves.
        if (g_RegisteredForwarders == nullptr)
            g_RegisteredForwarders = new (MIREL_MALLOC(kMemPermanent, sizeof(MessageForwarders))) MessageForwarders();
        return *g_RegisteredForwarders;
    }

    void FreeRegisteredForwarders()
    {
        if (g_RegisteredForwarders == nullptr)
            return;
        // The object was built by placement new on labelled memory, so its destructor is run by
        // hand before the block goes back to the same label.
        g_RegisteredForwarders->~MessageForwarders();
        MIREL_FREE(kMemPermanent, g_RegisteredForwarders);
        // With the pointer null again, a later registration starts a new, empty set instead of
        // writing into freed memory.
        g_RegisteredForwarders = nullptr;
    }

    // Highest registered class ID + 1 (1 when none is registered).
    int RegisteredClassBound()
    {
        ClassRegistry& registry = GetClassRegistry();
        int highest = 0;
        // Class IDs may have gaps: with 1, 4 and 20 registered, the result is 21, and the unused
        // IDs in between still count.
        for (int classID = 0; classID < registry.GetMaximumClassID(); ++classID)
            if (registry.GetClassInfo(classID) != nullptr)
                highest = classID;
        return highest + 1;
    }
}

// ---- MessageForwarder ---------------------------------------------------------------------------

MessageForwarder::MessageForwarder()
    : m_SupportedMessages(kMemPermanent)
    , m_SupportedMessagesParameter(kMemPermanent)
    , m_GeneralMessage(nullptr)
    , m_CanHandleGeneralMessage(nullptr)
{
}

MessageCallback* MessageForwarder::GetMessageCallback(int messageID) const
{
    // The table reaches only as far as the highest message ID registered or inherited here, so an
    // ID past its end just means no handler. An unnumbered message (-1) gets null as well.
    if (messageID < 0 || static_cast<size_t>(messageID) >= m_SupportedMessages.size())
        return nullptr;
    return m_SupportedMessages[messageID];
}

int MessageForwarder::GetExpectedParameter(int messageID) const
{
    if (messageID < 0 || static_cast<size_t>(messageID) >= m_SupportedMessagesParameter.size())
        return 0;
    return m_SupportedMessagesParameter[messageID];
}

void MessageForwarder::HandleMessage(Object* receiver, int messageID, MessageData& data) const
{
    // A specific handler shuts out the general callback, and with neither the message is dropped.
    // The send-to-scripts option is not looked at here; that was settled when the class's bit was
    // set.
    if (MessageCallback* handler = GetMessageCallback(messageID))
        handler(receiver, messageID, data);
    else if (m_GeneralMessage != nullptr)
        m_GeneralMessage(receiver, messageID, data);
}

bool MessageForwarder::HasMessageCallback(const MessageIdentifier& message) const
{
    if (GetMessageCallback(message.messageID) != nullptr)
        return true;
    // This answers for the class as a whole. Whether one particular script object implements the
    // message is what CanHandleMessage asks.
    return m_GeneralMessage != nullptr && message.HasOption(MessageIdentifier::kSendToScripts);
}

bool MessageForwarder::CanHandleMessage(Object* receiver, const MessageIdentifier& message) const
{
    if (GetMessageCallback(message.messageID) != nullptr)
        return true;
    if (m_GeneralMessage == nullptr || !message.HasOption(MessageIdentifier::kSendToScripts))
        return false;
    // Without a can-handle callback the receiver cannot be asked, so the answer is false even
    // though HasMessageCallback returns true for the same message.
    if (m_CanHandleGeneralMessage == nullptr)
        return false;
    MessageData empty;
    return m_CanHandleGeneralMessage(receiver, message.messageID, empty);
}

void MessageForwarder::RegisterMessageCallback(int messageID, MessageCallback* handler, int parameterClassID)
{
    if (messageID < 0)
        return;
    // Both tables grow together so that one message ID indexes either. Registering ID 5 on an
    // empty forwarder makes six entries, with 0 to 4 left as null and 0. Registering an ID again
    // replaces the earlier handler.
    const size_t needed = static_cast<size_t>(messageID) + 1;
    while (m_SupportedMessages.size() < needed)
        m_SupportedMessages.push_back(nullptr);
    while (m_SupportedMessagesParameter.size() < needed)
        m_SupportedMessagesParameter.push_back(0);
    m_SupportedMessages[messageID] = handler;
    m_SupportedMessagesParameter[messageID] = parameterClassID;
}

void MessageForwarder::RegisterAllMessagesCallback(MessageCallback* general, CanHandleMessageCallback* canHandle)
{
    m_GeneralMessage = general;
    m_CanHandleGeneralMessage = canHandle;
}

void MessageForwarder::AddBaseMessages(const MessageForwarder& base)
{
    const size_t count = base.m_SupportedMessages.size();
    while (m_SupportedMessages.size() < count)
        m_SupportedMessages.push_back(nullptr);
    while (m_SupportedMessagesParameter.size() < count)
        m_SupportedMessagesParameter.push_back(0);
    for (size_t i = 0; i < count; ++i)
    {
        // Only gaps are filled, so a class's own handler beats an inherited one. The declared
        // parameter moves with its handler, because InheritHandlers later checks it against the
        // message.
        if (m_SupportedMessages[i] == nullptr && base.m_SupportedMessages[i] != nullptr)
        {
            m_SupportedMessages[i] = base.m_SupportedMessages[i];
            m_SupportedMessagesParameter[i] = base.m_SupportedMessagesParameter[i];
        }
    }
    // The two callbacks are taken as a pair, since the can-handle callback answers for the general
    // callback it was registered with.
    if (m_GeneralMessage == nullptr)
    {
        m_GeneralMessage = base.m_GeneralMessage;
        m_CanHandleGeneralMessage = base.m_CanHandleGeneralMessage;
    }
}

// ---- MessageForwarders --------------------------------------------------------------------------

MessageForwarders::MessageForwarders()
    : m_Forwarders(kMemPermanent)
    , m_HighestComponentClassID(-1)
{
}

bool MessageForwarders::Grow(int classID)
{
    // Needs a built class registry. The scan runs in ascending order, so the last match is the
    // highest ID.
    if (m_HighestComponentClassID < 0)
    {
        ClassRegistry& registry = GetClassRegistry();
        for (int id = 0; id < registry.GetMaximumClassID(); ++id)
            if (registry.IsDerivedFrom(id, ClassID(Component)))
                m_HighestComponentClassID = id;
    }
    // Handlers belong to components; anything else is a programmer's mistake that would
    // otherwise index past the forwarders.
    if (classID < 0 || !Object::IsDerivedFromClassID(classID, ClassID(Component)))
    {
        AssertString("Message handlers can only be registered for classes derived from Component");
        return false;
    }
    // Sizing for the highest component class at once avoids regrowing with each new class: if that
    // is 200, registering class 50 makes 201 entries. The array is never shrunk here, which would
    // drop forwarders already filled.
    const size_t needed = static_cast<size_t>(m_HighestComponentClassID > classID ? m_HighestComponentClassID : classID) + 1;
    if (m_Forwarders.size() < needed)
        m_Forwarders.resize(needed);
    return true;
}

void MessageForwarders::RegisterMessageCallback(int classID, const MessageIdentifier& message, MessageCallback* handler, int parameterClassID)
{
    if (message.messageID < 0)
    {
        AssertString(std::string("Message handler registered for a message without ID: ") + message.messageName);
        return;
    }
    if (Grow(classID))
        m_Forwarders[classID].RegisterMessageCallback(message.messageID, handler, parameterClassID);
}

void MessageForwarders::RegisterAllMessagesHandler(int classID, MessageCallback* general, CanHandleMessageCallback* canHandle)
{
    if (Grow(classID))
        m_Forwarders[classID].RegisterAllMessagesCallback(general, canHandle);
}

void RegisterMessageCallback(int classID, const MessageIdentifier& message, MessageCallback* handler, int parameterClassID)
{
    GetRegisteredForwarders().RegisterMessageCallback(classID, message, handler, parameterClassID);
}

void RegisterAllMessagesHandler(int classID, MessageCallback* general, CanHandleMessageCallback* canHandle)
{
    GetRegisteredForwarders().RegisterAllMessagesHandler(classID, general, canHandle);
}

// ---- MessageHandler -----------------------------------------------------------------------------

MessageHandler::MessageHandler()
    : m_SupportedMessages(kMemPermanent)
    , m_Forwarders(kMemPermanent)
    , m_ClassCount(0)
    , m_MessageCount(0)
    , m_MessageIDToIdentifier(kMemPermanent)
{
}

void MessageHandler::Initialize()
{
    MessageIdentifier::SortedMessages sorted;
    MessageIdentifier::BuildSortedMessageList(sorted, false);

    // Starting from empty lists lets a repeated call number from 0 again.
    m_MessageIDToIdentifier.clear();
    m_MessageNameToIndex.clear();
    int nextID = 0;
    for (auto& entry : sorted)
    {
        // The list holds copies, so the ID set here does not reach the static identifiers; the
        // second loop writes it to those.
        MessageIdentifier& record = m_MessageIDToIdentifier.emplace_back(entry.second);
        record.messageID = nextID;
        m_MessageNameToIndex.emplace(entry.first, nextID);
        ++nextID;
    }

    // Identifiers that share a name all receive the same ID. One whose name is not in the map
    // keeps the ID it had.
    for (MessageIdentifier* identifier : GetMessageIdentifierRegistry())
    {
        auto found = m_MessageNameToIndex.find(identifier->messageName);
        if (found != m_MessageNameToIndex.end())
            identifier->messageID = found->second;
    }
}

int MessageHandler::MessageNameToIndex(const std::string& name) const
{
    auto found = m_MessageNameToIndex.find(name);
    return found != m_MessageNameToIndex.end() ? found->second : -1;
}

void MessageHandler::InheritHandlers()
{
    // If nothing was registered, this creates an empty set, so the tables and the matrix are still
    // built.
    InheritHandlers(GetRegisteredForwarders());
    FreeRegisteredForwarders();
}

void MessageHandler::InheritHandlers(MessageForwarders& registered)
{
    const int classCount = RegisteredClassBound();
    dynamic_array<MessageForwarder>& forwarders = registered.GetForwarders();
    // Classes that registered nothing need an entry too, as the loops below index by class ID.
    forwarders.resize(static_cast<size_t>(classCount));

    // Bases from the nearest upward; Object itself has no handlers.
    for (int classID = 0; classID < classCount; ++classID)
    {
        const ClassInfo* info = Object::GetClassInfo(classID);
        if (info == nullptr)
            continue;
        // Going from the nearest base upward matters because AddBaseMessages fills only gaps: if
        // parent and grandparent both handle message 3, the parent's handler is taken. The order
        // in which classes are visited does not matter, since a base merged earlier already
        // prefers its own nearest handlers.
        for (const ClassInfo* base = info->base; base != nullptr && base->classID != ClassID(Object); base = base->base)
            if (base->classID < classCount)
                forwarders[classID].AddBaseMessages(forwarders[base->classID]);
    }

    m_Forwarders = forwarders;
    m_ClassCount = classCount;
    m_MessageCount = static_cast<int>(m_MessageIDToIdentifier.size());
    const size_t bitCount = static_cast<size_t>(m_ClassCount) * static_cast<size_t>(m_MessageCount);
    m_SupportedMessages.clear();
    // Rounds up to whole 32-bit words: 300 classes and 70 messages need 21000 bits, hence 657
    // words.
    m_SupportedMessages.resize((bitCount + 31) / 32);

    for (int messageID = 0; messageID < m_MessageCount; ++messageID)
    {
        const MessageIdentifier& message = m_MessageIDToIdentifier[messageID];
        for (int classID = 0; classID < m_ClassCount; ++classID)
        {
            bool handles = HasMessageCallback(classID, message);
            const int declared = m_Forwarders[classID].GetExpectedParameter(messageID);
            // A handler that declared another parameter class would misread the data word, so its
            // bit stays clear and SendMessageToObject skips it. The handler itself remains in the
            // table. A declared class of 0 is not checked.
            if (handles && declared != 0 && declared != message.parameterClassID)
            {
                char text[512];
                std::snprintf(text, sizeof(text),
                              "The message: %s in the class with classID: %d uses a parameter type that is different from the message's parameter type: %d != %d.",
                              message.messageName, classID, declared, message.parameterClassID);
                ErrorString(text);
                handles = false;
            }
            if (handles)
            {
                // Must match the formula in HasMessageBit. With 300 classes, class 20 and message
                // 3 give bit 920, which is bit 24 of word 28.
                const unsigned bit = static_cast<unsigned>(classID) + static_cast<unsigned>(messageID) * static_cast<unsigned>(m_ClassCount);
                m_SupportedMessages[bit >> 5] |= 1u << (bit & 31);
            }
        }
    }
}

bool MessageHandler::HasMessageCallback(int classID, const MessageIdentifier& message) const
{
    // The cast turns a negative class ID into a huge value, so one comparison covers both ends.
    // Before InheritHandlers the table is empty and the answer is false.
    if (static_cast<unsigned>(classID) >= m_Forwarders.size())
        return false;
    return m_Forwarders[classID].HasMessageCallback(message);
}

bool MessageHandler::CanHandleMessage(Object* receiver, int classID, const MessageIdentifier& message) const
{
    if (static_cast<unsigned>(classID) >= m_Forwarders.size())
        return false;
    return m_Forwarders[classID].CanHandleMessage(receiver, message);
}

MessageHandler& GetMessageHandler()
{
    // Built on the first call; as only a pointer is static, no destructor runs for the handler at
    // process exit.
    static MessageHandler* handler = new (MIREL_MALLOC(kMemPermanent, sizeof(MessageHandler))) MessageHandler();
    return *handler;
}

void SendMessageToObject(Object& object, const MessageIdentifier& message, MessageData& data)
{
    MessageHandler& handler = GetMessageHandler();
    const int classID = object.GetClassID();
    // The bit test also keeps both IDs in range for HandleMessage, which indexes unchecked. An
    // unnumbered message, or one sent before the matrix exists, is silently dropped.
    if (handler.HasMessageBit(classID, message.messageID))
        handler.HandleMessage(&object, classID, message.messageID, data);
}
