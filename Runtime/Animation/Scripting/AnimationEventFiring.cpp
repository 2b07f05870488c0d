/*
 * Delivers an animation event to the scripts of the animated object. FireAnimationEvent walks the
 * object's components and hands each script to FireOnScript, which finds the method by name, has
 * AddArgument choose a value from the type of its single parameter, invokes it and starts a
 * coroutine for a returned enumerator. The native event is only lent to managed code: its address
 * and its sender state are set for the call and taken back afterwards. InstallAnimationEventFiring
 * has to run before animation states can reach any of this.
 */
#include "Runtime/Animation/Scripting/AnimationEventFiring.h"

#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/Animation/Clips/AnimationState.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingObjects.h"
#include "Runtime/Mono/ScriptingWrapper.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Utilities/StringFunctions.h"

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

namespace
{
    // The managed object of the event's object reference (loaded when not in memory); null when
    // the reference is empty or names nothing.
    MonoObject* ObjectArgument(const AnimationEvent& event)
    {
        Object* object = event.objectReferenceParameter;
        if (object == nullptr)
            return nullptr;
        // A script already has a managed object, its own instance, so that one is passed; other
        // engine objects go through their scripting wrapper.
        if (MonoBehaviour* script = dynamic_cast<MonoBehaviour*>(object))
            return script->GetInstance();
        return GetScriptingWrapper(object);
    }

    void SetField(MonoObject* object, const char* name, void* value)
    {
        // Mono expects the address of the data for a value-type field but the object pointer
        // itself for a reference field, which is why callers pass &event.time but the new string
        // directly. A field the managed class does not have is skipped silently.
        if (MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(object), name))
            mono_field_set_value(object, field, value);
    }

    // A managed AnimationEvent lent the native event: its values copied in, m_Ptr pointing at it.
    MonoObject* NewManagedEvent(MonoClass* klass, AnimationEvent& event)
    {
        MonoObject* managed = ScriptingObjectNew(klass);
        if (managed == nullptr)
            return nullptr;
        // The field holds a pointer, so SetField needs the address of a variable that contains the
        // event's address, not the address of the event.
        void* pointer = &event;
        int source = 1;
        SetField(managed, "m_Ptr", &pointer);
        SetField(managed, "m_Source", &source);
        SetField(managed, "m_Time", &event.time);
        SetField(managed, "m_FunctionName", ScriptingStringNew(event.functionName.c_str()));
        SetField(managed, "m_StringParameter", ScriptingStringNew(event.data.c_str()));
        SetField(managed, "m_FloatParameter", &event.floatParameter);
        SetField(managed, "m_IntParameter", &event.intParameter);
        SetField(managed, "m_ObjectReferenceParameter", ObjectArgument(event));
        return managed;
    }

    // The argument of a one-parameter method; false for a parameter type events cannot fill.
    bool AddArgument(ScriptingInvocation& invocation, AnimationEvent& event, const CommonScriptingClasses& common, MonoObject** managedEvent)
    {
        // The tests compare exact classes first, then look for an engine object subclass, then for
        // an enum, which takes the event's int as its value. A parameter such as double matches
        // none of them, so the result is false and the caller reports the method.
        MonoClass* parameter = ScriptingMethodGetParameterClass(invocation.method, 0);
        if (parameter == nullptr)
            return false;
        if (parameter == common.floatSingle)
            invocation.arguments.AddFloat(event.floatParameter);
        else if (parameter == common.int32)
            invocation.arguments.AddInt(event.intParameter);
        else if (parameter == common.string)
            invocation.arguments.AddString(event.data.c_str());
        else if (common.animationEvent != nullptr && parameter == common.animationEvent)
        {
            *managedEvent = NewManagedEvent(parameter, event);
            // The caller gets the same object through managedEvent, because it has to clear m_Ptr
            // once the call is over.
            invocation.arguments.AddObject(*managedEvent);
        }
        else if (common.engineObject != nullptr && ScriptingClassIsSubclassOf(parameter, common.engineObject))
            invocation.arguments.AddObject(ObjectArgument(event));
        else if (mono_class_is_enum(parameter))
            invocation.arguments.AddInt(event.intParameter);
        else
            return false;
        return true;
    }

    // Restores the disable-immediate-destruction flag as it was, also when a call raised.
    class ImmediateDestructionGuard
    {
    public:
        // The earlier value is saved instead of assuming false: when a handler fires another
        // event, the inner guard saves true and restores true, so the outer call stays protected.
        ImmediateDestructionGuard() : m_Previous(GetDisableImmediateDestruction()) { SetDisableImmediateDestruction(true); }
        ~ImmediateDestructionGuard() { SetDisableImmediateDestruction(m_Previous); }
        ImmediateDestructionGuard(const ImmediateDestructionGuard&) = delete;
        ImmediateDestructionGuard& operator=(const ImmediateDestructionGuard&) = delete;

    private:
        bool m_Previous;
    };

    void FireOnScript(MonoBehaviour& script, AnimationEvent& event, AnimationState& state, const CommonScriptingClasses& common)
    {
        if (script.GetInstance() == nullptr)
            return;
        ScriptingMethod* method = script.FindMethodByName(event.functionName.c_str());
        // A script without the method is no error, since the event is offered to every script on
        // the object.
        if (method == nullptr)
            return;

        ScriptingInvocation invocation(method);
        invocation.object = script.GetInstance();
        invocation.objectInstanceIDContextForException = &script;
        MonoObject* managedEvent = nullptr;
        const int parameters = ScriptingMethodGetParameterCount(method);
        // AddArgument runs only for exactly one parameter. A method with two is refused on the
        // count alone, and one without parameters is called with an empty argument list.
        if (parameters > 1 || (parameters == 1 && !AddArgument(invocation, event, common, &managedEvent)))
        {
            ErrorStringObject(FormatString("Failed to call AnimationEvent %s of class %s.\nThe function must have either 0 or 1 parameters and the parameter can only be: string, float, int, enum, Object and AnimationEvent.",
                                     event.functionName.c_str(), script.GetScriptClassName().c_str()),
                              script.GetInstanceID());
            return;
        }
        // The managed event may move during the call: it is found again through its handle.
        const uint32_t eventHandle = managedEvent != nullptr ? mono_gchandle_new(managedEvent, false) : 0;

        MonoObject* result = nullptr;
        MonoException* exception = nullptr;
        {
            ImmediateDestructionGuard deferDestruction;
            // The sender is set only while the method runs. InvokeChecked hands a raised exception
            // back through its argument, so the reset below is reached in that case too.
            event.stateSender = &state;
            result = invocation.InvokeChecked(&exception);
            event.stateSender = nullptr;
        }
        if (eventHandle != 0)
        {
            // A script may have kept the managed event. With m_Ptr cleared, the kept object no
            // longer points at the native event after the call.
            if (MonoObject* lent = mono_gchandle_get_target(eventHandle))
            {
                void* none = nullptr;
                SetField(lent, "m_Ptr", &none);
            }
            mono_gchandle_free(eventHandle);
        }
        // The declared return type has to be IEnumerator itself; a method declared to return
        // object starts no coroutine even if it returns an enumerator.
        if (exception == nullptr && result != nullptr && ScriptingMethodGetReturnClass(method) == common.iEnumerator)
            script.StartCoroutine(result, method);
    }
}

bool FireAnimationEvent(AnimationEvent& event, AnimationState& state, Component* owner)
{
    // A missing owner counts as an inactive object. Activity is tested once, before the walk, so a
    // handler that deactivates the object does not keep later scripts from being called.
    GameObject* gameObject = owner != nullptr ? owner->GetGameObjectPtr() : nullptr;
    if (gameObject == nullptr || !gameObject->IsActive())
        return false;
    MonoManager* manager = GetMonoManagerPtr();
    // The result tells whether the object was active, not whether a method ran, so it is true here
    // although nothing is called.
    if (manager == nullptr)
        return true;
    const CommonScriptingClasses& common = manager->GetCommonClasses();
    // A handler may add or remove components: the count is read again at every step, and each
    // component is looked up by index as the walk reaches it.
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        // The class ID filters out other components before the pointer is fetched and cast.
        if (gameObject->GetComponentClassIDAtIndex(i) != ClassID(MonoBehaviour))
            continue;
        MonoBehaviour* script = dynamic_cast<MonoBehaviour*>(gameObject->GetComponentPtrAtIndex(i));
        if (script != nullptr)
            FireOnScript(*script, event, state, common);
    }
    return true;
}

void InstallAnimationEventFiring()
{
    SetAnimationEventFunction(&FireAnimationEvent);
}
