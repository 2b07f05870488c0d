/*
 * Ties an engine component to a managed object of its script's class and runs that object's
 * lifecycle. A script reference arrives through Transfer or CheckScriptMissing, and
 * RebuildScriptInstance turns it into an instance plus pointers into the script's method cache.
 * Joining, leaving, loading and destruction then look up their callbacks in that cache.
 * ReleaseMonoInstance clears instance, class and caches together, so the instance has to be tested
 * before m_Methods is read. Managed callbacks can unbind the component or take it out of its
 * managers, so the state is tested again after a callback before work goes on.
 */
#include "Runtime/Mono/MonoBehaviour.h"

#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/Mono/AudioScriptCallbacks.h"
#include "Runtime/Mono/MonoBehaviourSerialization.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMethod.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingWrapper.h"
#include "Runtime/Serialize/Transfer/FieldRenameRegistry.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <mono/metadata/object.h>

#include <cstdio>

namespace
{
// Mode bits of the delayed Start: the first frame-start, fixed-step or update pass that follows.
constexpr int kDelayedStartMode = kRunFixedFrameRate | kRunDynamicFrameRate | kRunStartupFrame;
// Due at once: before every call queued with a later time.
constexpr float kDelayedStartDelay = -10.0f;

// The format must hold exactly one %s, which takes the name. Text beyond 1023 characters is cut to
// fit the buffer.
void LogScriptWarning(const char* format, const char* name, int contextInstanceID)
{
    char message[1024];
    std::snprintf(message, sizeof(message), format, name);
    WarningStringObject(message, contextInstanceID);
}
}

// Starts unbound: script type -1 and null caches until RebuildScriptInstance succeeds. The five
// list nodes point back at this component but are in no list until AddToManager links them.
MonoBehaviour::MonoBehaviour(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode)
    , m_ScriptClass(nullptr)
    , m_Methods(nullptr)
    , m_MethodNameMap(nullptr)
    , m_UpdateNode(this)
    , m_FixedUpdateNode(this)
    , m_LateUpdateNode(this)
    , m_GUINode(this)
    , m_RenderObjectNode(this)
    , m_ScriptType(-1)
    , m_DidAwake(0)
    , m_DidStart(0)
    , m_UseGUILayout(1)
    , m_IsDestroying(0)
    , m_RebuildAfterRead(0)
{
}

MonoBehaviour::~MonoBehaviour()
{
    // The filter was built with a reference to this component, so it goes first, while the
    // instance is still bound.
    m_AudioCustomFilter.reset();
    {
        ObjectCreationLock creation;
        ReleaseMonoInstance();
        StopAllCoroutines();
    }
    // The nodes are members of this object, so one left in a manager's list would point at freed
    // memory.
    UnlinkLists();
}

// ---- Names, reset, transfer ---------------------------------------------------------------

const char* MonoBehaviour::GetName() const
{
    // An ID of 0 means no game object, as for script assets. When an ID is set but does not
    // resolve, the own name is used too.
    if (GetGameObjectInstanceID() != 0)
    {
        if (GameObject* gameObject = GetGameObjectPtr())
            return gameObject->GetName();
    }
    return m_Name.c_str();
}

// With a game object the name goes there and m_Name stays as it was, matching the order in which
// GetName looks. Without one, null is stored as an empty string.
void MonoBehaviour::SetName(const char* name)
{
    if (GetGameObjectInstanceID() != 0 && GetGameObjectPtr() != nullptr)
        GetGameObjectPtr()->SetName(name);
    else
        m_Name = name != nullptr ? name : "";
}

void MonoBehaviour::Reset()
{
    Behaviour::Reset();
    if (IsWorldRunning() || GetInstance() == nullptr)
        return;
    if (ScriptingMethod* reset = FindMethodByName("Reset"))
    {
        // The name map holds one method per name; if that one takes parameters, nothing is called,
        // since there are no arguments to give it.
        if (ScriptingMethodGetParameterCount(reset) == 0)
            CallMethodInactive(reset);
    }
}

// The script reference goes before the script fields because the bound class decides which fields
// there are. Reading and remapping can therefore rebind the component halfway through, while the
// other kinds of transfer leave the binding alone.
template<class TransferFunction>
void MonoBehaviour::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    if constexpr (TransferFunction::kIsReading)
    {
        PPtr<MonoScript> script;
        transfer.Transfer(script, "m_Script");
        transfer.Transfer(m_Name, "m_Name");
        // The fields are read into an instance of the script just read: a changed script (or
        // none bound yet) is bound now when its asset is there, else at the after-load.
        if (script != m_Script || GetInstance() == nullptr)
        {
            MonoScript* resolved = dynamic_cast<MonoScript*>(InstanceIDToObjectThreadSafe(script.GetInstanceID()));
            // CheckScriptMissing stores the reference itself, so only the other branch assigns
            // m_Script. The null instance asks for a newly constructed object.
            if (resolved != nullptr)
                CheckScriptMissing(resolved, nullptr);
            else
                m_Script = script;
        }
        // Tells AfterLoad whether a build is still owed: 1 when nothing is bound at this point,
        // for example because the script asset is not there yet, and 0 when the fields below have
        // an instance to go into.
        m_RebuildAfterRead = GetInstance() == nullptr ? 1 : 0;
    }
    else if constexpr (TransferFunction::kIsRemapPPtrTransfer)
    {
        // A rewritten script reference rebinds the component before its fields are visited.
        PPtr<MonoScript> script = m_Script;
        transfer.Transfer(script, "m_Script");
        // A transfer that does not write back only visits the reference, so the binding must stay
        // as it is.
        if (transfer.IsWritingBack() && script != m_Script)
        {
            MonoScript* resolved = dynamic_cast<MonoScript*>(InstanceIDToObjectThreadSafe(script.GetInstanceID()));
            // A reference rewritten to null is a real change and unbinds the component. One that
            // is not null but does not resolve is only stored, and the current instance stays.
            if (resolved != nullptr || script.IsNull())
                CheckScriptMissing(resolved, nullptr);
            else
                m_Script = script;
        }
    }
    else
    {
        transfer.Transfer(m_Script, "m_Script");
        transfer.Transfer(m_Name, "m_Name");
    }
    // Fetched only now, because the binding above may have replaced the object. Without an
    // instance no script fields are transferred.
    if (MonoObject* instance = GetInstance())
    {
        if constexpr (TransferFunction::kIsReading)
            TransferScriptFieldsRead(transfer, instance, m_ScriptClass);
        else if constexpr (TransferFunction::kIsWriting)
            TransferScriptFieldsWrite(transfer, instance, m_ScriptClass);
        else if constexpr (TransferFunction::kIsRemapPPtrTransfer)
            TransferScriptFieldsRemap(transfer, instance, m_ScriptClass);
        else
            TransferScriptFieldsTypeTree(transfer, instance, m_ScriptClass);
    }
}

IMPLEMENT_OBJECT_SERIALIZE(MonoBehaviour)

// ---- Script and instance ------------------------------------------------------------------

void MonoBehaviour::SetScript(MonoScript* script)
{
    m_Script = PPtr<MonoScript>(script);
}

MonoScript* MonoBehaviour::GetScript() const
{
    if (m_Script.IsNull())
        return nullptr;
    // A placeholder of class 115 (a process whose scripts are not registered) is no script.
    return dynamic_cast<MonoScript*>(InstanceIDToObjectThreadSafe(m_Script.GetInstanceID()));
}

void MonoBehaviour::ReleaseMonoInstance()
{
    if (MonoObject* instance = GetCachedScriptingObject())
    {
        // The managed object can outlive this binding while scripts still hold it, so its link
        // back to the component is cut before the component lets go of it.
        SetInstanceIDOfScriptingWrapper(instance, 0);
        SetCachedPtrOfScriptingWrapper(instance, nullptr);
        SetScriptObject(nullptr);
    }
    // The caches point into data owned by the script, so they must not stay behind when the
    // binding ends.
    m_ScriptType = -1;
    m_ScriptClass = nullptr;
    m_Methods = nullptr;
    m_MethodNameMap = nullptr;
}

void MonoBehaviour::ReleaseForDestroyedScript()
{
    // Cancelled first, so that no queued Start or coroutine step comes due on a component without
    // an instance. m_Script keeps its reference.
    if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
        calls->CancelAllCalls(this);
    ReleaseMonoInstance();
}

void MonoBehaviour::RebuildScriptInstance(MonoObject* instance)
{
    // The old binding is dropped before the new script is looked at, so each early return below
    // leaves the component unbound rather than tied to the old class.
    ReleaseMonoInstance();
    MonoScript* script = GetScript();
    int type = -1;
    if (script != nullptr)
    {
        m_ScriptClass = script->GetClass();
        type = script->GetScriptType();
    }

    // Outside a running world an unusable script is left unbound without a message.
    if (IsWorldRunning())
    {
        const int id = GetInstanceID();
        if (script == nullptr)
            WarningStringObject("The referenced script on this Behaviour is missing!", id);
        else if (type == MonoScript::kScriptTypeNotDerived)
            LogScriptWarning("The class defined in the script file named '%s' is not derived from MonoBehaviour or ScriptableObject!", script->GetName(), id);
        else if (type == MonoScript::kScriptTypeClassNotFound)
            LogScriptWarning("The class defined in script file named '%s' does not match the file name!", script->GetName(), id);
        else if (type == MonoScript::kScriptTypeClassIsAbstract)
            LogScriptWarning("The class in script file named '%s' is abstract. Change script to be not abstract!", script->GetScriptClassName().c_str(), id);
        else if (type == MonoScript::kScriptTypeNotInitialized)
            LogScriptWarning("The class in script file named '%s' is not yet initialized!", script->GetScriptClassName().c_str(), id);
    }

    // The type is kept even for an unusable script, so GetScriptType can still tell why there is
    // no instance. Only the two derived types go on to get one.
    m_ScriptType = type;
    if (type != MonoScript::kScriptTypeMonoBehaviourDerived && type != MonoScript::kScriptTypeScriptableObjectDerived)
    {
        m_ScriptClass = nullptr;
        return;
    }

    if (instance != nullptr)
    {
        // The caller's object already exists, so it is only attached and no constructor runs.
        AttachScriptingWrapper(instance, this);
    }
    else
    {
        MonoObject* created = ScriptingObjectNew(m_ScriptClass);
        if (created == nullptr)
        {
            if (IsWorldRunning())
                LogScriptWarning("The script behaviour '%s' could not be instantiated!", script->GetScriptClassName().c_str(), GetInstanceID());
            // Unlike an unusable script type, a failed allocation puts the type back to -1, as if
            // no script were bound.
            m_ScriptType = -1;
            m_ScriptClass = nullptr;
            return;
        }
        // Attached before the constructor runs, so constructor code already works on a bound
        // object. The method caches are set only afterwards.
        AttachScriptingWrapper(created, this);
        MonoObject* exception = nullptr;
        RunDefaultConstructor(created, &exception);
        // An exception in the constructor is only logged: the object stays bound and the caches
        // are still filled in.
        if (exception != nullptr)
            LogScriptException(reinterpret_cast<MonoException*>(exception), GetInstanceID(), nullptr);
    }

    // This points straight into the script's vector, so it holds only as long as that vector is
    // neither changed nor destroyed. An empty cache gives null, which AddToManager and
    // RemoveFromManager treat as nothing to call, while the name map is set in either case.
    const std::vector<ScriptingMethod*>& methods = script->GetMethodCache();
    m_Methods = methods.empty() ? nullptr : methods.data();
    m_MethodNameMap = &script->GetMethodNameMap();
}

void MonoBehaviour::CheckScriptMissing(MonoScript* script, MonoObject* instance)
{
    // An equal reference does not end the method by itself. Transfer calls this with an unchanged
    // script when no instance is bound yet, and that case has to reach the rebuild; only a null
    // reference that was already null in a running world stops here.
    const PPtr<MonoScript> reference(script);
    if (reference == m_Script)
    {
        if (IsWorldRunning() && reference.IsNull())
        {
            WarningStringObject("The referenced script on this Behaviour is missing!", GetInstanceID());
            return;
        }
    }
    m_Script = reference;
    const bool added = IsAddedToManager();
    // Leaving needs the old method cache for OnDisable and joining needs the new one, so the
    // rebuild has to sit between the two. m_DidAwake is not reset, so a component that has already
    // woken gets OnEnable on the new instance but no second Awake.
    if (added)
        RemoveFromManager();
    RebuildScriptInstance(instance);
    if (added)
        AddToManager();
}

bool MonoBehaviour::WillUnloadScriptableObject()
{
    if (m_ScriptType != MonoScript::kScriptTypeScriptableObjectDerived || GetInstance() == nullptr)
        return true;
    if (ScriptingMethod* onDisable = GetCachedMethod(MonoScript::kRemoveFromManager))
        CallMethodInactive(onDisable);
    // OnDisable may have released the instance, in which case the second callback has no object to
    // run on.
    if (GetInstance() != nullptr)
    {
        if (ScriptingMethod* internal = GetCachedMethod(MonoScript::kRemoveFromManagerInternal))
            CallMethodInactive(internal);
    }
    return GetInstance() != nullptr;
}

std::string MonoBehaviour::GetScriptClassName() const
{
    MonoScript* script = GetScript();
    return script != nullptr ? script->GetScriptClassName() : std::string();
}

std::string MonoBehaviour::GetScriptFullClassName() const
{
    MonoScript* script = GetScript();
    return script != nullptr ? script->GetScriptFullClassName() : std::string();
}

// ---- Joining and leaving the managers -------------------------------------------------------

bool MonoBehaviour::IsActiveInHierarchy() const
{
    GameObject* gameObject = GetGameObjectInstanceID() != 0 ? GetGameObjectPtr() : nullptr;
    return gameObject != nullptr && gameObject->IsActive();
}

// AddToManager links only the nodes whose methods exist, but all five are removed here, so
// RemoveBehaviour has to accept a node that is in no list.
void MonoBehaviour::UnlinkLists()
{
    BaseBehaviourManager::RemoveBehaviour(m_UpdateNode);
    BaseBehaviourManager::RemoveBehaviour(m_FixedUpdateNode);
    BaseBehaviourManager::RemoveBehaviour(m_LateUpdateNode);
    BaseBehaviourManager::RemoveBehaviour(m_GUINode);
    BaseBehaviourManager::RemoveBehaviour(m_RenderObjectNode);
}

// IsAddedToManager must already be true when this runs, because StoppedDuringCallback would
// otherwise end the method right after Awake. Awake comes before OnEnable, and the filters are
// connected last, once both have left the component in place.
void MonoBehaviour::AddToManager()
{
    if (GetInstance() == nullptr || m_Methods == nullptr)
        return;

    // This only queues Start, while Awake and OnEnable run inside this method and so come first.
    // RemoveFromManager takes the call back if the component leaves before it is due.
    if (m_Methods[MonoScript::kCoroutineStart] != nullptr || m_Methods[MonoScript::kCoroutineMain] != nullptr)
    {
        if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
            calls->ScheduleCall(&MonoBehaviour::CallDelayedStartCall, this, kDelayedStartDelay, nullptr, 0.0f, nullptr, kDelayedStartMode);
    }

    MonoScript* script = GetScript();
    // The order comes from the script, so components sharing a script join with the same value.
    // The GUI list further down takes no order.
    const int order = script != nullptr ? script->GetExecutionOrder() : 0;
    if (m_Methods[MonoScript::kUpdate] != nullptr)
        GetBehaviourManager().AddBehaviour(m_UpdateNode, order);
    if (m_Methods[MonoScript::kFixedUpdate] != nullptr)
        GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, order);
    if (m_Methods[MonoScript::kLateUpdate] != nullptr)
        GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, order);
    if (m_Methods[MonoScript::kRenderObject] != nullptr)
        GetRenderManager().AddRenderObjectScript(m_RenderObjectNode, order);
    if (m_Methods[MonoScript::kGUI] != nullptr)
    {
        if (GUIEventManager* gui = GetGUIEventManagerPtr())
            gui->AddGUIScript(m_GUINode);
    }

    if (m_DidAwake == 0)
    {
        // Set before the call, so that joining again from inside Awake does not run Awake twice.
        m_DidAwake = 1;
        if (ScriptingMethod* awake = m_Methods[MonoScript::kAwake])
        {
            CallMethodInactive(awake);
            // After this test m_Methods may be read again; a released instance would have left it
            // null.
            if (StoppedDuringCallback())
                return;
        }
    }

    if (ScriptingMethod* onEnable = m_Methods[MonoScript::kAddToManager])
    {
        // Awake has no such condition: on an inactive game object it still runs here, while
        // OnEnable is skipped.
        if (IsActiveInHierarchy())
        {
            ScriptingInvocation invocation(onEnable);
            invocation.object = GetInstance();
            invocation.objectInstanceIDContextForException = this;
            invocation.Invoke();
            if (StoppedDuringCallback())
                return;
        }
    }
    // An image filter of the camera on the same game object; the audio filter stops being
    // bypassed.
    if (Camera* camera = ImageFilterCamera())
        camera->AddImageFilter(MakeImageFilter());
    if (m_AudioCustomFilter == nullptr && m_Methods[MonoScript::kAudioFilterRead] != nullptr && GetGameObjectPtr() != nullptr)
    {
        // The audio components connect a script filter when a component arrives, but a script's
        // methods are set only after its component was added: tell them again now.
        MessageData data;
        data.SetPointer(this, ClassID(Component));
        GetGameObjectPtr()->SendMessageToComponents(kOnDidAddComponent, data);
        if (StoppedDuringCallback())
            return;
    }
    // The filter may have been made during the message just sent or during an earlier stay in the
    // managers, when leaving turned it off.
    if (m_AudioCustomFilter != nullptr)
        m_AudioCustomFilter->SetEnabled(true);
}

// An existing filter is returned without looking at the active state again; the conditions below
// apply only to making one. Its enabled state afterwards follows AddToManager and
// RemoveFromManager.
FMOD::DSP* MonoBehaviour::GetAudioCustomFilterDSP()
{
    if (m_AudioCustomFilter != nullptr)
        return m_AudioCustomFilter->GetDSP();
    GameObject* gameObject = GetGameObjectPtr();
    if (m_Methods == nullptr || m_Methods[MonoScript::kAudioFilterRead] == nullptr || gameObject == nullptr || !gameObject->IsActive())
        return nullptr;
    m_AudioCustomFilter = std::make_unique<AudioCustomFilter>(*this);
    // A filter asked for before the component has joined starts disabled, and AddToManager enables
    // it later.
    m_AudioCustomFilter->SetEnabled(GetEnabled() && IsAddedToManager());
    return m_AudioCustomFilter->GetDSP();
}

Camera* MonoBehaviour::ImageFilterCamera() const
{
    if (m_Methods == nullptr || m_Methods[MonoScript::kRenderImageFilter] == nullptr)
        return nullptr;
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->QueryComponent<Camera>() : nullptr;
}

// Reads the image filter slot without a test, so callers must first have got a camera from
// ImageFilterCamera, which proves that the cache and the slot are set.
ImageFilter MonoBehaviour::MakeImageFilter()
{
    const CommonScriptingClasses& common = GetMonoManager().GetCommonClasses();
    ScriptingMethod* method = m_Methods[MonoScript::kRenderImageFilter];
    ImageFilter filter;
    filter.behaviour = this;
    filter.callback = &MonoBehaviour::CallOnRenderImageFilter;
    filter.outputsLDR = ScriptingMethodHasAttribute(method, common.imageEffectTransformsToLDR);
    filter.afterOpaque = ScriptingMethodHasAttribute(method, common.imageEffectOpaque);
    return filter;
}

void MonoBehaviour::RemoveFromManager()
{
    // Comes before the instance test, so that the nodes leave their lists even when the instance
    // is already gone.
    UnlinkLists();
    if (m_AudioCustomFilter != nullptr)
        m_AudioCustomFilter->SetEnabled(false);
    if (GetInstance() == nullptr || m_Methods == nullptr)
        return;
    // The record is built from the same method and attributes as on joining, which needs the old
    // cache to be bound still.
    if (Camera* camera = ImageFilterCamera())
        camera->RemoveImageFilter(MakeImageFilter());

    // A component that never woke had no OnEnable either, so it gets no OnDisable.
    if (m_DidAwake != 0)
    {
        if (ScriptingMethod* onDisable = m_Methods[MonoScript::kRemoveFromManager])
        {
            ScriptingInvocation invocation(onDisable);
            invocation.object = GetInstance();
            invocation.objectInstanceIDContextForException = this;
            invocation.Invoke();
            // If OnDisable released the instance, m_Methods is null as well and must not be
            // indexed below.
            if (GetInstance() == nullptr)
                return;
        }
        if (ScriptingMethod* internal = m_Methods[MonoScript::kRemoveFromManagerInternal])
        {
            ScriptingInvocation invocation(internal);
            invocation.object = GetInstance();
            invocation.objectInstanceIDContextForException = this;
            invocation.Invoke();
        }
    }
    if (GetInstance() != nullptr && (m_Methods[MonoScript::kCoroutineStart] != nullptr || m_Methods[MonoScript::kCoroutineMain] != nullptr))
    {
        // Start must not run once the component has left. The function takes two callbacks to
        // match, so passing the same one twice cancels just that kind and leaves coroutine steps
        // queued.
        if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
            calls->CancelCallsMatchingEither(this, &MonoBehaviour::CallDelayedStartCall, &MonoBehaviour::CallDelayedStartCall);
    }
}

// ---- Load, deactivation, destruction --------------------------------------------------------

void MonoBehaviour::AfterLoad(AfterLoadMode mode)
{
    // Read from a file: the instance is made now, on the main thread, before anything joins.
    if (m_RebuildAfterRead != 0)
    {
        // Cleared before the build, so that a later load does not repeat it, even when the script
        // turns out to be unusable.
        m_RebuildAfterRead = 0;
        if (GetInstance() == nullptr)
            RebuildScriptInstance(nullptr);
    }

    const bool hasGameObject = GetGameObjectInstanceID() != 0 && GetGameObjectPtr() != nullptr;
    // Follows the rebuild because the script's methods are known only from then on.
    if (hasGameObject)
        GetGameObjectPtr()->UpdateSupportedMessages();

    if (GetInstance() != nullptr && (static_cast<int>(mode) & 1) == 0)
    {
        ScriptingMethod* validate = GetCachedMethod(MonoScript::kValidateProperties);
        // A script of type 0 is validated only when its game object resolves; other types do not
        // need one.
        if (validate != nullptr && (m_ScriptType != 0 || hasGameObject))
        {
            CallMethodInactive(validate);
            if (GetInstance() == nullptr)
                return;
        }
    }

    const bool active = IsActiveInHierarchy();
    // Covers what will not be woken by joining as an enabled, active component. Example: a
    // disabled component on an active game object has active true, so it gets Awake here but no
    // OnEnable. On an inactive game object it gets neither and m_DidAwake stays 0.
    if (!(GetEnabled() && active) && m_DidAwake == 0 && GetInstance() != nullptr)
    {
        const bool scriptAsset = m_ScriptType == MonoScript::kScriptTypeScriptableObjectDerived;
        if (scriptAsset || active)
        {
            m_DidAwake = 1;
            if (ScriptingMethod* awake = GetCachedMethod(MonoScript::kAwake))
                CallMethodInactive(awake);
            if (GetInstance() == nullptr)
                return;
            // Script assets have no game object, so the active test in AddToManager would hold
            // back their OnEnable; it is called here instead.
            if (scriptAsset)
            {
                if (ScriptingMethod* onEnable = GetCachedMethod(MonoScript::kAddToManager))
                    CallMethodInactive(onEnable);
                if (GetInstance() == nullptr)
                    return;
            }
        }
    }
    Behaviour::AfterLoad(mode);
}

void MonoBehaviour::Deactivate(DeactivateOperation operation)
{
    if (static_cast<int>(operation) != 1)
        StopAllCoroutines();
    Behaviour::Deactivate(operation);
}

// Components get OnDisable from RemoveFromManager, so only script assets get it here. An object
// that never woke gets no OnDestroy.
void MonoBehaviour::WillDestroyComponent()
{
    if (m_IsDestroying != 0)
    {
        ErrorStringObject("DestroyImmediate should not be called on the same game object when destroying a MonoBehaviour", GetInstanceID());
        return;
    }
    // Set before any callback, so a script that destroys the same component from OnDestroy ends in
    // the error above instead of running the callbacks again.
    m_IsDestroying = 1;
    if (GetInstance() == nullptr || m_DidAwake == 0)
        return;
    if (m_ScriptType == MonoScript::kScriptTypeScriptableObjectDerived)
    {
        if (ScriptingMethod* onDisable = GetCachedMethod(MonoScript::kRemoveFromManager))
            CallMethodInactive(onDisable);
        if (GetInstance() != nullptr)
        {
            if (ScriptingMethod* internal = GetCachedMethod(MonoScript::kRemoveFromManagerInternal))
                CallMethodInactive(internal);
        }
    }
    if (GetInstance() != nullptr)
    {
        if (ScriptingMethod* onDestroy = GetCachedMethod(MonoScript::kOnDestroy))
            CallMethodInactive(onDestroy);
    }
}

// ---- Class ------------------------------------------------------------------------------

void MonoBehaviour::RegisterClass()
{
    // The class is registered with Behaviour as its base, so the base entry has to exist first.
    if (Object::GetClassInfo(ClassID(Behaviour)) == nullptr)
        Behaviour::RegisterClass();
    Object::RegisterClassInfo(kClassID, ClassID(Behaviour), "MonoBehaviour", sizeof(MonoBehaviour), &ProduceObject<MonoBehaviour>, false);
}

void MonoBehaviour::InitializeClass()
{
    RegisterAllMessagesHandler(kClassID, &MonoBehaviour::HandleMessage, &MonoBehaviour::CanHandleMessage);
    RenderManager::SetRenderObjectInvoker(&MonoBehaviour::CallRenderObject);
    RegisterFieldRename("GUISkin", "customStyles", "m_CustomStyles");
}

void MonoBehaviour::CleanupClass()
{
    RenderManager::SetRenderObjectInvoker(nullptr);
}

// ---- Coroutines -------------------------------------------------------------------------

Coroutine* MonoBehaviour::StartCoroutine(MonoObject* enumerator, ScriptingMethod* sourceMethod)
{
    MonoManager* manager = GetMonoManagerPtr();
    ScriptingMethod* moveNext = nullptr;
    ScriptingMethod* current = nullptr;
    if (manager != nullptr && enumerator != nullptr)
    {
        ScriptingMethodRegistry& registry = manager->GetScriptingMethodRegistry();
        const CommonScriptingClasses& common = manager->GetCommonClasses();
        // The common classes give the interface's methods; these calls look up the enumerator's
        // own implementations. If the manager, the enumerator or either method is missing, the
        // coroutine is reported and not started.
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
    // A weak handle does not keep the enumerator alive, which is why the instance is asked to hold
    // it below.
    coroutine->m_EnumeratorHandle = ScriptingGCHandleNewWeak(enumerator);
    coroutine->m_MoveNext = moveNext;
    coroutine->m_Current = current;
    coroutine->m_SourceMethod = sourceMethod;
    coroutine->m_Behaviour = this;
    // The list links the record itself, not a copy, so the record must be unlinked before it is
    // freed.
    m_ActiveCoroutines.push_back(*coroutine);

    // The instance keeps the enumerator alive while the coroutine runs.
    if (MonoObject* instance = GetInstance())
    {
        ScriptingInvocation keep(manager->GetScriptingMethodRegistry().GetMethod(manager->GetCommonClasses().monoBehaviour,
                                                                                  "Internal_AddCoroutineEnumerator", kScriptingMethodInstanceOnly));
        // An instance that is not a managed MonoBehaviour, such as a scriptable object, has no
        // such keeper method, and m_KeeperHandle is then left unset.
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
    // Read before the release, which may free the record. A count of 1 is this method's own
    // reference, so the coroutine is over and null is returned; with 2, someone else still holds
    // it and the pointer stays valid.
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
        // Unlinking comes before any release, both because the release may free the record and
        // because the loop ends only if the front entry goes each time.
        coroutine.RemoveFromList();
        coroutine.m_Behaviour = nullptr;
        if (Coroutine* waitedFor = coroutine.m_WaitingFor)
        {
            // The awaited coroutine would otherwise continue this one on finishing. The link is
            // cut on both sides before the reference held for the wait is released.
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
