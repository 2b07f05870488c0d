#pragma once
// MonoBehaviour (class 114): the engine component that carries a managed script instance (its
// bound managed object, Object::SetScriptObject). It binds the component to an instance of its
// script's class and decides when the script's callbacks run: Awake and OnEnable when it joins
// its managers, Start once before its first per-frame call, Update, FixedUpdate and LateUpdate
// from the behaviour managers, OnGUI from the GUI event manager, engine messages, OnDisable when
// it leaves, OnDestroy when it goes. Every call goes through the script's method cache
// (MonoScript). The same class carries script assets (scriptable objects, script type 1): those
// have no game object.
//
// Files: MonoBehaviour.cpp (binding, joining and leaving, load, destruction, coroutines),
// MonoBehaviour_Invoke.cpp (the calls: per-frame, by name with argument conversion, engine
// messages, OnGUI). Main thread only.
#include "Runtime/BaseClasses/GameObjects/Behaviour.h"
#include "Runtime/BaseClasses/GameObjects/BehaviourManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/ScriptingTypes.h"
#include "Runtime/Utilities/LinkedList.h"

#include <map>
#include <memory>
#include <string>

class Camera;
class RenderTexture;
struct ImageFilter;
class BehaviourGUIState;
class AudioCustomFilter;
namespace FMOD
{
class DSP;
}
class MonoScript;
struct MessageData;
struct ScriptingMethod;

class MonoBehaviour : public Behaviour
{
public:
    static constexpr int kClassID = ClassID(MonoBehaviour);

    MonoBehaviour(MemLabelId label, ObjectCreationMode mode);
    // Under the object-creation lock: releases the instance and stops every coroutine; then
    // leaves every list.
    ~MonoBehaviour() override;

    int GetClassID() const override { return kClassID; }
    bool IsScriptComponent() const override { return true; }
    // The game object's name, else the own name.
    const char* GetName() const override;
    void SetName(const char* name) override;
    // Outside a running world: the script's parameterless "Reset".
    void Reset() override;

    // Behaviour part, "m_Script" (PPtr<MonoScript>), "m_Name", then the script instance's
    // fields (MonoBehaviourSerialization.h). A read binds the instance of the script it read
    // first (at the next after-load when the script asset is not there yet: its fields are
    // then not read).
    DECLARE_OBJECT_SERIALIZE()

    void AfterLoad(AfterLoadMode mode) override;
    void WillDestroyComponent() override;
    // Stops every coroutine unless the operation is 1 (a deactivation that keeps them).
    void Deactivate(DeactivateOperation operation) override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    uint32_t GetMessageSupportMask() override;

    // ---- Script and instance ----------------------------------------------------------------
    // The script instance; valid only during the calling native call. Null without one.
    MonoObject* GetInstance() const { return GetCachedScriptingObject(); }
    // Sets the reference only (no instance is built): for writers of data and for tests.
    void SetScript(MonoScript* script);
    int32_t GetScriptInstanceID() const { return m_Script.GetInstanceID(); }
    // The script, when the reference resolves to one; null otherwise.
    MonoScript* GetScript() const;
    MonoClass* GetClass() const { return m_ScriptClass; }
    // -1 while no script is bound (MonoScript::ScriptType otherwise).
    int GetScriptType() const { return m_ScriptType; }

    // Binds the component to its script: releases the instance, takes the script's class and
    // caches, and binds `instance` (no constructor runs) or a new object of the class (its
    // default constructor runs). Unusable scripts are reported while the world runs and leave
    // the component without an instance.
    void RebuildScriptInstance(MonoObject* instance);
    // Stores the reference; when it changed, leaves the managers, rebuilds with `instance` and
    // joins them again.
    void CheckScriptMissing(MonoScript* script, MonoObject* instance);
    // Unbinds the script instance (its instance ID and pointer fields are cleared); script type
    // -1, no class, no caches.
    void ReleaseMonoInstance();
    // The script asset is going: cancels every delayed call of the component, then releases the
    // instance.
    void ReleaseForDestroyedScript();
    // Script assets (type 1) before unused assets are unloaded: OnDisable, then
    // OnDisableINTERNAL. True when nothing was called or the instance is still bound.
    bool WillUnloadScriptableObject();

    // ---- Calls ------------------------------------------------------------------------------
    // The method of the script's name map; null without an instance.
    ScriptingMethod* FindMethodByName(const char* name) const;
    // The method of a cache slot (MonoScript::MethodSlot or 20 + message ID); null when absent.
    ScriptingMethod* GetCachedMethod(int slot) const;
    // Calls the method regardless of enabled and active state, exceptions logged.
    void CallMethodInactive(ScriptingMethod* method);
    // Calls a method found by name with an optional argument, converted to the parameter's type
    // (or through SetupCoroutine.InvokeMember when no rule applies); *exception receives what it
    // raised. Null for void methods, a mismatch of the parameter count and an exception.
    MonoObject* InvokeWithArgument(ScriptingMethod* method, MonoObject* argument, MonoException** exception);
    // InvokeWithArgument; a returned enumerator of a method declared to return IEnumerator runs
    // as a coroutine (returned). Exceptions are logged.
    Coroutine* InvokeMethodOrCoroutineChecked(ScriptingMethod* method, MonoObject* argument);
    // The delayed call that runs Start (the start rule).
    static void CallDelayedStartCall(Object* object, void* userData);
    // The render manager's list: the start rule, then OnRenderObject on an active game object.
    void CallOnRenderObject();
    // The camera's image-filter callback: the start rule, then OnRenderImage with the wrappers of
    // both render textures (null stays null).
    void CallOnRenderImage(RenderTexture* source, RenderTexture* destination);
    static void CallOnRenderImageFilter(Behaviour* behaviour, RenderTexture* source, RenderTexture* destination);

    // Engine messages: the general callback of the class and its can-handle test.
    static void HandleMessage(Object* receiver, int messageID, MessageData& data);
    static bool CanHandleMessage(Object* receiver, int messageID, MessageData& data);

    // One OnGUI call for the GUI state's current event, bracketed by the clip and the GUI
    // state (with this component's control-ID list) and by GUIUtility.BeginGUI and
    // GUIUtility.EndGUI (or EndGUIFromException when it raised). layoutType: the script's
    // automatic-layout use; skinMode: the default skin's slot. Whether the event is now used;
    // false without an instance or OnGUI, and after an exception that was not the GUI's own exit.
    bool DoGUI(int layoutType, int skinMode);
    // The component's control-ID list, made on first use and deleted with the component.
    BehaviourGUIState& GetGUIState();
    bool GetUseGUILayout() const { return m_UseGUILayout != 0; }
    void SetUseGUILayout(bool use) { m_UseGUILayout = use ? 1 : 0; }

    // The script's class name (full: with its namespace); empty without a script.
    std::string GetScriptClassName() const;
    std::string GetScriptFullClassName() const;

    // Test access to the state of the lifecycle.
    bool DidAwake() const { return m_DidAwake != 0; }
    bool DidStart() const { return m_DidStart != 0; }
    bool IsDestroying() const { return m_IsDestroying != 0; }

    // ---- Audio -------------------------------------------------------------------------------
    // The DSP of the script's audio filter, made with the filter when the script has
    // "OnAudioFilterRead" and the game object is active; null otherwise (and without an audio
    // system). The filter's bypass follows the behaviour's enabled state.
    FMOD::DSP* GetAudioCustomFilterDSP();
    AudioCustomFilter* GetAudioCustomFilter() const { return m_AudioCustomFilter.get(); }

    // ---- Coroutines -------------------------------------------------------------------------
    // Starts a coroutine over the enumerator and runs its first step now. sourceMethod (may be
    // null): the method that returned it, named when it cannot start. Null when it could not
    // start or finished in its first step.
    Coroutine* StartCoroutine(MonoObject* enumerator, ScriptingMethod* sourceMethod);
    // Cancels the pending steps and detaches every coroutine of the component.
    void StopAllCoroutines();
    bool HasActiveCoroutines() { return !m_ActiveCoroutines.empty(); }

    // Class callbacks: registration (class 114, base Behaviour), the message handlers for every
    // engine message, the old name of a serialized field of the GUI skin.
    static void RegisterClass();
    static void InitializeClass();
    static void CleanupClass();
    // The render manager's OnRenderObject call of a script component in its list: the start
    // rule first, nothing without an instance or while inactive.
    static void CallRenderObject(Behaviour& behaviour);

private:
    // The camera of the game object when the script is an image filter (null otherwise).
    Camera* ImageFilterCamera() const;
    // The filter record: this component, CallOnRenderImageFilter and the method's two attributes.
    ImageFilter MakeImageFilter();
    // Runs Main and then Start once, the first time any callback asks.
    void CallStartRule();
    // Start rule, then the per-frame method of the slot when bound, cached and active.
    void CallUpdateMethod(int slot);
    // Leaves the five lists.
    void UnlinkLists();
    bool IsActiveInHierarchy() const;
    // The instance is gone or the component left its managers during a callback.
    bool StoppedDuringCallback() const { return GetInstance() == nullptr || !IsAddedToManager(); }

    PPtr<MonoScript> m_Script;
    std::string m_Name;                        // the name without a game object
    MonoClass* m_ScriptClass;                  // copied from the script; null without one
    ScriptingMethod* const* m_Methods;         // the script's method cache; null when empty
    const std::map<std::string, ScriptingMethod*>* m_MethodNameMap;   // the script's; may be null
    List<Coroutine> m_ActiveCoroutines;
    std::unique_ptr<BehaviourGUIState> m_GUIState;   // null until the first OnGUI call
    std::unique_ptr<AudioCustomFilter> m_AudioCustomFilter;   // null until asked for
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedUpdateNode;
    BehaviourListNode m_LateUpdateNode;
    BehaviourListNode m_GUINode;
    BehaviourListNode m_RenderObjectNode;
    int32_t m_ScriptType;
    uint8_t m_DidAwake;
    uint8_t m_DidStart;
    uint8_t m_UseGUILayout;
    uint8_t m_IsDestroying;
    uint8_t m_RebuildAfterRead;                // read from a file; the instance comes at after-load
};
