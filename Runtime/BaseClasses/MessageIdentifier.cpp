/*
 * Keeps a global list of message identifiers, which enter themselves when constructed from a name,
 * and turns it into a name-sorted map for numbering. The list stores addresses, so a listed
 * identifier takes itself out again when destroyed, while copies carry the same fields without
 * being listed. BuildSortedMessageList keeps one copy per name and reports definitions that
 * disagree.
 */
#include "Runtime/BaseClasses/MessageIdentifier.h"

#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <new>

namespace
{
    // Created on first use: the identifiers register during static initialisation, in any
    // order relative to other translation units.
    dynamic_array<MessageIdentifier*>* g_Registry = nullptr;

    bool SameScriptParameterType(const char* a, const char* b)
    {
        // strcmp needs two real strings, so a null type matches only another null.
        if (a == nullptr || b == nullptr)
            return a == b;
        return std::strcmp(a, b) == 0;
    }
}

// The engine's identifiers live in this file, beside the registry, so that every program that
// numbers messages also links them.
#define MIREL_DEFINE_MESSAGE(Name, Options, ParameterClass, ScriptParameterType) \
    MessageIdentifier k##Name(#Name, Options, ParameterClass, ScriptParameterType);
// An entry called OnExample would define the global kOnExample with the message name "OnExample".
MIREL_ENGINE_MESSAGES(MIREL_DEFINE_MESSAGE)
#undef MIREL_DEFINE_MESSAGE

dynamic_array<MessageIdentifier*>& GetMessageIdentifierRegistry()
{
    if (g_Registry == nullptr)
        g_Registry = new (MIREL_MALLOC(kMemPermanent, sizeof(dynamic_array<MessageIdentifier*>))) dynamic_array<MessageIdentifier*>(kMemPermanent);
    return *g_Registry;
}

void CleanupMessageIdentifierRegistry()
{
    if (g_Registry == nullptr)
        return;
    g_Registry->~dynamic_array();
    MIREL_FREE(kMemPermanent, g_Registry);
    // Identifiers destroyed after this see null and skip the removal instead of searching a freed
    // list.
    g_Registry = nullptr;
}

MessageIdentifier::MessageIdentifier(const char* name, int options, int parameterClass, const char* scriptParameter)
    : messageName(name)
    , scriptParameterType(scriptParameter)
    , messageID(-1)
    , parameterClassID(parameterClass)
    , options(options)
    , m_Registered(true)
{
    GetMessageIdentifierRegistry().push_back(this);
}

MessageIdentifier::MessageIdentifier(const MessageIdentifier& other)
    : messageName(other.messageName)
    , scriptParameterType(other.scriptParameterType)
    , messageID(other.messageID)
    , parameterClassID(other.parameterClassID)
    , options(other.options)
    , m_Registered(false)
{
}

MessageIdentifier& MessageIdentifier::operator=(const MessageIdentifier& other)
{
    // m_Registered is left alone: it tells whether this object's own address is in the list, which
    // assignment does not change.
    messageName = other.messageName;
    scriptParameterType = other.scriptParameterType;
    messageID = other.messageID;
    parameterClassID = other.parameterClassID;
    options = other.options;
    return *this;
}

MessageIdentifier::~MessageIdentifier()
{
    if (!m_Registered || g_Registry == nullptr)
        return;
    for (auto it = g_Registry->begin(); it != g_Registry->end(); ++it)
    {
        if (*it == this)
        {
            g_Registry->erase(it);
            // The erase invalidates the iterator, and an address is listed only once, so the
            // search ends here.
            break;
        }
    }
}

void MessageIdentifier::BuildSortedMessageList(SortedMessages& out, bool notification)
{
    for (const MessageIdentifier* identifier : GetMessageIdentifierRegistry())
    {
        if (identifier->HasOption(kUseNotificationManager) != notification)
            continue;
        auto inserted = out.emplace(identifier->messageName, *identifier);
        // A new name needs no check; only a repeated one goes on to be compared with the
        // definition kept first.
        if (inserted.second)
            continue;

        const MessageIdentifier& first = inserted.first->second;
        if (first.parameterClassID != identifier->parameterClassID
            || !SameScriptParameterType(first.scriptParameterType, identifier->scriptParameterType))
        {
            ErrorString(std::string("There are conflicting definitions of the message: ") + identifier->messageName
                        + ". The parameter of one message has to be the same across all definitions of that message.");
        }
        // Checked apart from the parameter, so one identifier can cause both reports.
        if (first.options != identifier->options)
            ErrorString(std::string("There are conflicting options of the message: ") + identifier->messageName);
    }
}
