/*
 * Binds a script asset to its managed class and settles, at binding time, which of the class's
 * methods the engine may call. The stored assembly, namespace and class names are the input:
 * Rebuild looks the class up through the script manager, Init classifies it and maps its methods
 * by name, and BuildMethodCache tests the candidates for the fixed slots and script messages
 * against the signatures they need. A method that fails its test leaves null in the cache. The
 * names arrive either by Transfer or from CreateForClass, and have to be in place before AfterLoad
 * runs.
 */
#include "Runtime/Mono/MonoScript.h"

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingDirectInvoke.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/metadata.h>


#include <cstdio>

namespace
{
// Log mode of the cache builder's messages: an error shown with the script.
const int kLogModeScriptCacheError = 0x804;
// The type-attribute bit of an abstract class (ECMA-335 TypeAttributes.Abstract).
const uint32_t kTypeAttributeAbstract = 0x80;

// The name each fixed slot is filled from.
const char* const kFixedSlotNames[MonoScript::kMethodsForMessages] = {
    "Update", "LateUpdate", "FixedUpdate", "Awake", "Start", "Main", "OnRenderObject", "OnEnable", "OnDisable",
    "OnDisableINTERNAL", "Start", "Main", "OnRenderImage", "OnDrawGizmos", "OnGUI", "OnValidate",
    "OnSerializeNetworkView", "OnNetworkInstantiate", "OnDestroy", "OnAudioFilterRead",
};

// A parameter of class `parameter` accepts an argument of class `expected`: the parameter is
// System.Object or the expected class derives from it (interfaces included).
bool ParameterAccepts(MonoClass* parameter, MonoClass* expected, const CommonScriptingClasses& common)
{
    // Tested first so that a missing parameter class cannot equal a systemObject entry that is
    // itself null.
    if (parameter == nullptr)
        return false;
    if (parameter == common.systemObject)
        return true;
    // An expected class can be null when the common class table has no entry for it; then only a
    // System.Object parameter is accepted.
    return expected != nullptr && mono_class_is_subclass_of(expected, parameter, 1);
}

const char* ClassNameOrEmpty(MonoClass* klass)
{
    return klass != nullptr ? mono_class_get_name(klass) : "";
}
}

MonoScript::MonoScript(MemLabelId label, ObjectCreationMode mode)
    : TextAsset(label, mode)
    , m_ExecutionOrder(0)
    , m_PropertiesHash(0)
    , m_ScriptClass(nullptr)
    , m_ScriptType(kScriptTypeNotInitialized)
    , m_IsEditorScript(false)
{
}

// Behaviours refer to their script by instance ID, so the ones bound to this script are found by
// scanning all MonoBehaviour objects and told to let go of it.
MonoScript::~MonoScript()
{
    m_MethodNameMap.clear();
    dynamic_array<Object*> behaviours(kMemDynamicArray);
    Object::FindAllDerivedObjects(ClassID(MonoBehaviour), &behaviours, false);
    for (Object* object : behaviours)
    {
        MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(object);
        // An ID of 0 is excluded, otherwise a script that never got an ID would match behaviours
        // whose script ID is also 0.
        if (behaviour != nullptr && behaviour->GetScriptInstanceID() == GetInstanceID() && GetInstanceID() != 0)
            behaviour->ReleaseForDestroyedScript();
    }
}

// The base call goes to NamedObject although the class derives from TextAsset, so nothing
// TextAsset's own Transfer might add is part of this layout. The order of the calls is the order
// of the stored data. A remapping pass stops after the base part because the fields below hold no
// object references.
template<class TransferFunction>
void MonoScript::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.SetVersion(4);
    if constexpr (TransferFunction::kIsRemapPPtrTransfer)
        return;
    else
    {
        const uint32_t kNotEditable = 16;
        transfer.TransferWithTypeString(m_ExecutionOrder, "m_ExecutionOrder", "SInt32", kNotEditable);
        transfer.TransferWithTypeString(m_PropertiesHash, "m_PropertiesHash", "UInt32", kNotEditable);
        transfer.Transfer(m_ClassName, "m_ClassName", kNotEditable);
        transfer.Transfer(m_Namespace, "m_Namespace", kNotEditable);
        transfer.Transfer(m_AssemblyName, "m_AssemblyName", kNotEditable);
        transfer.Transfer(m_IsEditorScript, "m_IsEditorScript");
    }
}

IMPLEMENT_OBJECT_SERIALIZE(MonoScript)

void MonoScript::RegisterClass()
{
    // The base class has to be known before this class names it as its parent; the check avoids
    // registering it a second time.
    if (Object::GetClassInfo(ClassID(TextAsset)) == nullptr)
        TextAsset::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(TextAsset), "MonoScript", sizeof(MonoScript), &ProduceObject<MonoScript>, false);
}

void MonoScript::AfterLoad(AfterLoadMode mode)
{
    TextAsset::AfterLoad(mode);
    // Bit 2: the loading thread already rebuilt the script.
    if ((static_cast<int>(mode) & 2) == 0)
        Rebuild();
}

void MonoScript::AfterLoadOnLoadingThread()
{
    Rebuild();
}

std::string MonoScript::GetScriptFullClassName() const
{
    return m_Namespace.empty() ? m_ClassName : m_Namespace + "." + m_ClassName;
}

// Without a manager the class stays null and Init still runs, so an earlier binding is dropped and
// the type becomes kScriptTypeClassNotFound.
void MonoScript::Rebuild()
{
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* klass = manager != nullptr ? manager->FindClassInAssembly(m_AssemblyName.c_str(), m_Namespace.c_str(), m_ClassName.c_str()) : nullptr;
    Init(klass);
}

// Returns true only for a concrete class derived from MonoBehaviour or ScriptableObject. The old
// binding is cleared before the first test, so each false return leaves m_ScriptClass null and the
// caches empty, with the reason in m_ScriptType.
bool MonoScript::Init(MonoClass* klass)
{
    m_ScriptClass = nullptr;
    m_MethodCache.clear();
    m_DirectEntryCache.clear();
    m_MethodNameMap.clear();

    if (klass == nullptr)
    {
        m_ScriptType = kScriptTypeClassNotFound;
        return false;
    }
    // Tested before the base classes, so an abstract class derived from MonoBehaviour is reported
    // as abstract and not as a behaviour.
    if ((mono_class_get_flags(klass) & kTypeAttributeAbstract) != 0)
    {
        m_ScriptType = kScriptTypeClassIsAbstract;
        return false;
    }
    MonoManager* manager = GetMonoManagerPtr();
    const CommonScriptingClasses* common = manager != nullptr ? &manager->GetCommonClasses() : nullptr;
    if (common != nullptr && common->monoBehaviour != nullptr && mono_class_is_subclass_of(klass, common->monoBehaviour, 0))
        m_ScriptType = kScriptTypeMonoBehaviourDerived;
    else if (common != nullptr && common->scriptableObject != nullptr && mono_class_is_subclass_of(klass, common->scriptableObject, 0))
        m_ScriptType = kScriptTypeScriptableObjectDerived;
    else
    {
        m_ScriptType = kScriptTypeNotDerived;
        return false;
    }

    // Must be set before BuildMethodCache, because FindMethodByName answers null while there is no
    // class.
    m_ScriptClass = klass;
    // The class's own instance methods first, then each base class's: the first of a name wins.
    std::vector<ScriptingMethod*> methods;
    // The manager cannot be null here: without one, common is null too and the branch above has
    // already returned.
    manager->GetScriptingMethodRegistry().GetMethods(klass, methods, kScriptingMethodInstanceOnly);
    // emplace leaves an existing key alone. If a class and its base both have Update, the class's
    // own is kept; of several overloads only the first listed is kept, and the others are not
    // tried even if their parameters would fit.
    for (ScriptingMethod* method : methods)
        m_MethodNameMap.emplace(ScriptingMethodGetName(method), method);

    BuildMethodCache();
    return true;
}

ScriptingMethod* MonoScript::FindMethodByName(const char* name) const
{
    if (m_ScriptClass == nullptr || name == nullptr)
        return nullptr;
    auto found = m_MethodNameMap.find(name);
    return found != m_MethodNameMap.end() ? found->second : nullptr;
}

void MonoScript::LogScriptError(const std::string& message) const
{
    MonoManager* manager = GetMonoManagerPtr();
    LogMessage(message.c_str(), 0, __FILE__, __LINE__, kLogModeScriptCacheError, GetInstanceID(), manager != nullptr ? manager->GetInstanceID() : 0);
}

// The array must hold at least count classes. The count is compared first, so the loop below asks
// only for parameters the method has.
bool MonoScript::CheckParameters(ScriptingMethod* method, MonoClass* const* expected, int count) const
{
    const char* name = ScriptingMethodGetName(method);
    char text[512];
    if (ScriptingMethodGetParameterCount(method) != count)
    {
        std::snprintf(text, sizeof(text), "Script error: %s.\nThe function must have exactly %i parameters.\n%s", name, count,
                      "The function will be ignored.");
        LogScriptError(text);
        return false;
    }
    const CommonScriptingClasses& common = GetMonoManager().GetCommonClasses();
    bool accepted = true;
    for (int i = 0; i < count; ++i)
        accepted = accepted && ParameterAccepts(ScriptingMethodGetParameterClass(method, i), expected[i], common);
    if (accepted)
        return true;
    std::string message = std::string("Script error: ") + name + ".\n" + "The function parameters have to be of type: ";
    // Lists the expected classes joined by " and " and closed with a full stop; a class missing
    // from the common table appears as an empty name.
    for (int i = 0; i < count; ++i)
    {
        message += ClassNameOrEmpty(expected[i]);
        message += i + 1 < count ? " and " : ".";
    }
    message += "\nThe function will be ignored.";
    LogScriptError(message);
    return false;
}

// Returns the method when it suits the slot, else null. The slots named in the switch take
// arguments and have their parameters checked but not their return type; the remaining slots take
// none and also go through the coroutine test. Needs a current manager, which Init has established
// before the cache is built.
ScriptingMethod* MonoScript::CheckFixedSlot(int slot, ScriptingMethod* method) const
{
    const CommonScriptingClasses& common = GetMonoManager().GetCommonClasses();
    switch (slot)
    {
    case kRenderImageFilter:
    {
        MonoClass* const expected[] = {common.renderTexture, common.renderTexture};
        return CheckParameters(method, expected, 2) ? method : nullptr;
    }
    case kSerializeNetView:
    {
        MonoClass* const expected[] = {common.bitStream, common.networkMessageInfo};
        // The second parameter is optional. A method with one parameter is checked against
        // bitStream alone; one with none or three is held to two and so rejected.
        const int count = ScriptingMethodGetParameterCount(method) == 1 ? 1 : 2;
        return CheckParameters(method, expected, count) ? method : nullptr;
    }
    case kNetworkInstantiate:
    {
        MonoClass* const expected[] = {common.networkMessageInfo};
        return CheckParameters(method, expected, 1) ? method : nullptr;
    }
    case kAudioFilterRead:
    {
        MonoClass* const expected[] = {common.floatSingleArray, common.int32};
        return CheckParameters(method, expected, 2) ? method : nullptr;
    }
    default:
        break;
    }

    const char* name = ScriptingMethodGetName(method);
    if (ScriptingMethodGetParameterCount(method) != 0)
    {
        LogScriptError(std::string("Script error: ") + name + "() can not take parameters.");
        return nullptr;
    }
    // Only a return type of exactly IEnumerator counts; a method returning some other type that
    // implements it is treated as an ordinary method.
    const bool isCoroutine = common.iEnumerator != nullptr && ScriptingMethodGetReturnClass(method) == common.iEnumerator;
    if (!isCoroutine || slot == kCoroutineStart || slot == kCoroutineMain)
        return method;
    // Start and Main are each looked up for two slots. "IEnumerator Start()" gets null in kStart,
    // silently, because kCoroutineStart accepts it; "void Start()" lands in both. "IEnumerator
    // Update()" has no second slot, so it is reported and dropped.
    if (slot != kStart && slot != kMain)
        LogScriptError(std::string("Script error: ") + name + "() can not be a coroutine.");
    return nullptr;
}

// Tries the accepting rules in turn and returns the method at the first that fits; only when none
// does is the expected type logged and null returned.
ScriptingMethod* MonoScript::CheckMessageSlot(int messageID, ScriptingMethod* method) const
{
    const MessageIdentifier& message = GetMessageHandler().GetMessage(messageID);
    const std::string head = std::string("Script error: ") + message.messageName + "\n";
    const char* tail = "The message will be ignored.";
    const int parameters = ScriptingMethodGetParameterCount(method);
    if (parameters >= 2)
    {
        LogScriptError(head + "The message must have 0 or 1 parameters.\n" + tail);
        return nullptr;
    }
    // A method may leave out the argument even when the message carries one.
    if (parameters == 0)
        return method;

    // No parameter class at all: neither a class ID nor a managed class name.
    const int classID = message.parameterClassID;
    const bool declaresClassID = classID != kNoMessageParameter;
    if (!declaresClassID && message.scriptParameterType == nullptr)
    {
        LogScriptError(head + "The message may not have any parameters.\n" + tail);
        return nullptr;
    }

    MonoManager& manager = GetMonoManager();
    const CommonScriptingClasses& common = manager.GetCommonClasses();
    MonoClass* parameter = ScriptingMethodGetFirstParameterClass(method);
    MonoImage* engine = manager.GetEngineImage();
    if (message.scriptParameterType != nullptr && engine != nullptr &&
        parameter == mono_class_from_name(engine, "MirelEngine", message.scriptParameterType))
        return method;
    // A message described only by a managed class name does not accept System.Object; one with a
    // class ID does.
    if (declaresClassID && parameter == common.systemObject)
        return method;
    if (classID == kCollisionMessageParameter && parameter != nullptr && parameter == common.collision)
        return method;
    // For this kind the method's single parameter is accepted whatever its type.
    if (classID == kScriptObjectMessageParameter)
        return method;
    // IDs below kIntMessageParameter are treated as engine classes and compared through the class
    // hierarchy. A parameter class with no engine class among its ancestors yields -1 and falls
    // through to the error.
    if (declaresClassID && classID < kIntMessageParameter)
    {
        const int parameterClassID = GetClassIDForScriptingClass(parameter);
        if (parameterClassID != -1 && Object::IsDerivedFromClassID(parameterClassID, classID))
            return method;
    }
    // Type codes must match exactly: a float message does not accept a double, nor an int message
    // a long.
    const int typeCode = ScriptingMethodGetParameterTypeCode(method, 0);
    if ((typeCode == MONO_TYPE_R4 && classID == kFloatMessageParameter) || (typeCode == MONO_TYPE_I4 && classID == kIntMessageParameter) ||
        (typeCode == MONO_TYPE_BOOLEAN && classID == kBoolMessageParameter))
        return method;

    // One of these branches applies, since a message with neither a class ID nor a class name was
    // turned away above.
    std::string expected;
    if (classID == kCollisionMessageParameter)
        expected = "Collision";
    else if (message.scriptParameterType != nullptr)
        expected = message.scriptParameterType;
    else if (classID == kIntMessageParameter)
        expected = "int";
    else if (classID == kBoolMessageParameter)
        expected = "bool";
    else if (classID == kFloatMessageParameter)
        expected = "float";
    else if (declaresClassID)
        expected = ClassIDToString(classID);
    LogScriptError(head + "This message parameter has to be of type: " + expected + "\n" + tail);
    return nullptr;
}

void MonoScript::BuildMethodCache()
{
    const int messageCount = GetMessageHandler().GetMessageCount();
    // Fixed slots come first, then one entry per message: message 3 sits at kMethodsForMessages +
    // 3. The size is taken now, so a message registered later has no entry until Init runs again.
    m_MethodCache.assign(kMethodsForMessages + messageCount, nullptr);
    // Shares its indices with m_MethodCache. An entry can be null beside a cached method, for
    // example a coroutine, whose direct entry is not of the void kind.
    m_DirectEntryCache.assign(kMethodsForMessages + messageCount, nullptr);

    for (int slot = 0; slot < kMethodsForMessages; ++slot)
    {
        ScriptingMethod* method = FindMethodByName(kFixedSlotNames[slot]);
        m_MethodCache[slot] = method != nullptr ? CheckFixedSlot(slot, method) : nullptr;
    }
    for (int messageID = 0; messageID < messageCount; ++messageID)
    {
        const MessageIdentifier& message = GetMessageHandler().GetMessage(messageID);
        // Messages not meant for scripts keep their null entry, so indexing by message ID still
        // holds.
        if (!message.HasOption(MessageIdentifier::kSendToScripts))
            continue;
        ScriptingMethod* method = FindMethodByName(message.messageName);
        m_MethodCache[kMethodsForMessages + messageID] = method != nullptr ? CheckMessageSlot(messageID, method) : nullptr;
    }
    // Entries of void methods only: the cache's users enter them without looking at a result.
    for (size_t i = 0; i < m_MethodCache.size(); ++i)
        m_DirectEntryCache[i] = m_MethodCache[i] != nullptr && m_MethodCache[i]->directEntryKind == kDirectEntryVoid ? m_MethodCache[i]->directEntry : nullptr;
}

// Makes a script asset for a class that has none. The class must not be null, as its names are
// read unchecked. Returns null only when the allocation fails; a class that cannot be bound still
// gives a script, with the reason in its type.
MonoScript* MonoScript::CreateForClass(MonoClass* klass)
{
    void* memory = MallocAlignedWithLabel(sizeof(MonoScript), static_cast<int>(alignof(MonoScript)), kMemScriptManager, 0, __FILE__, __LINE__);
    if (memory == nullptr)
        return nullptr;
    MonoScript* script = new (memory) MonoScript(kMemScriptManager, kCreateObjectDefault);
    // Comes before AddScript because the manager's set is ordered by instance ID; scripts still at
    // the same ID would count as duplicates.
    Object::AssignNewInstanceID(script);

    script->m_ClassName = mono_class_get_name(klass);
    script->m_Namespace = mono_class_get_namespace(klass);
    script->m_PropertiesHash = 0;
    script->m_IsEditorScript = false;

    MonoAssembly* assembly = mono_image_get_assembly(mono_class_get_image(klass));
    MonoAssemblyName* name = assembly != nullptr ? mono_assembly_get_name(assembly) : nullptr;
    if (name != nullptr)
    {
        uint16_t minor = 0, build = 0, revision = 0;
        const uint16_t major = mono_assembly_name_get_version(name, &minor, &build, &revision);
        const char* culture = mono_assembly_name_get_culture(name);
        const mono_byte* token = mono_assembly_name_get_pubkeytoken(name);
        // The token is text already, and a first byte of 0 means the assembly has none.
        const char* tokenText = token != nullptr && token[0] != 0 ? reinterpret_cast<const char*>(token) : "null";
        char fullName[512];
        std::snprintf(fullName, sizeof(fullName), "%s, Version=%d.%d.%d.%d, Culture=%s, PublicKeyToken=%s%s", mono_assembly_name_get_name(name), major,
                      minor, build, revision, culture != nullptr && culture[0] != 0 ? culture : "neutral", tokenText, "");
        script->m_AssemblyName = fullName;
    }

    if (MonoManager* manager = GetMonoManagerPtr())
        manager->AddScript(script);
    // Runs last because Rebuild finds the class again by the names stored above; klass itself is
    // not handed on.
    script->AfterLoad(kAfterLoadCopySerializedData);
    return script;
}

// Climbs from the class through its parents to the first that stands for an engine class. A script
// class derived directly from MonoBehaviour has no ID of its own, so it gets MonoBehaviour's. A
// null class, or a chain without an engine class, gives -1.
int GetClassIDForScriptingClass(MonoClass* klass)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return -1;
    for (MonoClass* current = klass; current != nullptr; current = mono_class_get_parent(current))
    {
        const int classID = manager->ClassIDOfScriptingClass(current);
        if (classID != -1)
            return classID;
    }
    return -1;
}
