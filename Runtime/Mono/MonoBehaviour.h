#pragma once
// MonoBehaviour (class 114): the engine component that carries a managed script instance (its
// bound managed object, Object::SetScriptObject). This file holds what the coroutines and the
// script classes need of it: the script reference, the instance, the running coroutines and
// their start and stop. The script callbacks and the update lists come with the script
// components. Main thread only.
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/ScriptingTypes.h"
#include "Runtime/Utilities/LinkedList.h"

class MonoScript;
struct ScriptingMethod;

class MonoBehaviour : public Behaviour
{
public:
    static constexpr int kClassID = ClassID(MonoBehaviour);

    MonoBehaviour(MemLabelId label, ObjectCreationMode mode);
    // Under the object-creation lock: releases the instance and stops every coroutine.
    ~MonoBehaviour() override;

    int GetClassID() const override { return kClassID; }
    void AddToManager() override {}
    void RemoveFromManager() override {}
    // Stops every coroutine unless the operation is 1 (a deactivation that keeps them).
    void Deactivate(DeactivateOperation operation) override;

    // The script instance; valid only during the calling native call. Null without one.
    MonoObject* GetInstance() const { return GetCachedScriptingObject(); }
    void SetScript(MonoScript* script);
    // The script asset (loaded on first use); null when it is missing.
    MonoScript* GetScript() const;
    int32_t GetScriptInstanceID() const { return m_Script.GetInstanceID(); }

    // Unbinds the script instance (its instance ID and pointer fields are cleared).
    void ReleaseMonoInstance();
    // The script asset is going: cancels every delayed call of the component, then releases the
    // instance.
    void ReleaseForDestroyedScript();

    // Starts a coroutine over the enumerator and runs its first step now. sourceMethod (may be
    // null): the method that returned it, named when it cannot start. Null when it could not
    // start or finished in its first step.
    Coroutine* StartCoroutine(MonoObject* enumerator, ScriptingMethod* sourceMethod);
    // Cancels the pending steps and detaches every coroutine of the component.
    void StopAllCoroutines();
    bool HasActiveCoroutines() { return !m_ActiveCoroutines.empty(); }

    // Whether OnGUI runs with the layout pass (true until a script turns it off).
    bool GetUseGUILayout() const { return m_UseGUILayout; }
    void SetUseGUILayout(bool use) { m_UseGUILayout = use; }

private:
    PPtr<MonoScript> m_Script;
    List<Coroutine> m_ActiveCoroutines;
    bool m_UseGUILayout = true;
};
