// The calls of a script component into its script: the start rule and the per-frame calls,
// calls by name with one converted argument, engine messages and the OnGUI pass.
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Graphics/RenderTexture.h"

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Dynamics/CollisionRecord.h"
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/Mono/CollisionMessageConverter.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptingBridge.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Mono/ScriptingWrapper.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/object.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace
{
// Shared by all script components. It stays null until SetCollisionMessageConverter is called, and
// ConvertCollisionMessageArgument reads it for each collision message.
CollisionMessageConverter g_CollisionMessageConverter = nullptr;

// A collision message's argument: null for no record; without an installed converter the message
// still runs, with a null argument and an error that says why.
MonoObject* ConvertCollisionMessageArgument(const CollisionRecord* collision)
{
    // Tested before the converter, so a message without a record logs no error.
    if (collision == nullptr)
        return nullptr;
    if (g_CollisionMessageConverter == nullptr)
    {
        ErrorString("A collision message has no converter to a managed Collision: the script API's internal calls are not registered");
        return nullptr;
    }
    return g_CollisionMessageConverter(*collision);
}

// The runtime's type code of a boxed argument's class; -1 for null.
int BoxedTypeCode(MonoObject* argument)
{
    // No runtime type code is negative, so -1 fails each comparison made with it.
    return argument != nullptr ? mono_type_get_type(mono_class_get_type(mono_object_get_class(argument))) : -1;
}

bool IsPrimitiveTypeCode(int code)
{
    // The runtime numbers bool, char, the sized integers, float and double without a gap, so a
    // range test is enough. String comes right after R8 and falls outside, as do object and the
    // native-sized integers.
    return code >= MONO_TYPE_BOOLEAN && code <= MONO_TYPE_R8;
}

// The numbers a call by name converts between: int, float and double.
bool IsNumberTypeCode(int code)
{
    return code == MONO_TYPE_I4 || code == MONO_TYPE_R4 || code == MONO_TYPE_R8;
}

// A boxed int, float or double as a double; false for any other type.
bool ReadNumber(int code, const void* data, double& out)
{
    // The code is looked at before data, which is null for reference types: those reach the
    // default case, where data is not read and out keeps its value.
    switch (code)
    {
    case MONO_TYPE_I4: out = *static_cast<const int32_t*>(data); return true;
    case MONO_TYPE_R4: out = *static_cast<const float*>(data); return true;
    case MONO_TYPE_R8: out = *static_cast<const double*>(data); return true;
    default: return false;
    }
}

// Truncated towards zero like a cast; NaN gives 0 and values beyond the int range its nearest
// end (a plain cast of those is undefined).
int32_t NumberToInt(double number)
{
    // NaN is the one value that differs from itself. It has to be caught first, as both range
    // tests below would be false for it and it would reach the cast.
    if (!(number == number))
        return 0;
    // The ends are tested before the cast: 3.9 gives 3, -3.9 gives -3, and 3000000000.0 gives
    // 2147483647. Both limits are exact as doubles.
    if (number <= static_cast<double>(INT32_MIN))
        return INT32_MIN;
    if (number >= static_cast<double>(INT32_MAX))
        return INT32_MAX;
    return static_cast<int32_t>(number);
}

// Null when there is no script manager, so callers test the result before they use a class or
// method from it.
const CommonScriptingClasses* CommonClasses()
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}

// The message IDs the support mask asks for; -1 when the message is not numbered.
int MessageIndex(const char* name)
{
    return GetMessageHandler().MessageNameToIndex(name);
}
}

// ---- The start rule and the per-frame calls -------------------------------------------------

ScriptingMethod* MonoBehaviour::GetCachedMethod(int slot) const
{
    // Null covers three cases: no method table, no script instance, and a script without this
    // method. Callers can use the result after one test, also after a call that may have removed
    // the instance.
    return m_Methods != nullptr && GetInstance() != nullptr ? m_Methods[slot] : nullptr;
}

ScriptingMethod* MonoBehaviour::FindMethodByName(const char* name) const
{
    // A component without an instance finds nothing, even if its name map is still there, since a
    // method found could not be called on it.
    if (GetInstance() == nullptr || m_MethodNameMap == nullptr || name == nullptr)
        return nullptr;
    auto found = m_MethodNameMap->find(name);
    return found != m_MethodNameMap->end() ? found->second : nullptr;
}

void MonoBehaviour::CallStartRule()
{
    if (m_DidStart != 0 || m_Methods == nullptr)
        return;
    // Set before the calls, not after: script code run from here can lead back to this method, and
    // the flag makes that second entry return at once. It also means that a Start that throws is
    // not tried again.
    m_DidStart = 1;
    if (ScriptingMethod* main = m_Methods[MonoScript::kCoroutineMain])
    {
        InvokeMethodOrCoroutineChecked(main, nullptr);
        // The first method may have destroyed this component or its instance, and then the second
        // must not run.
        if (GetInstance() == nullptr)
            return;
    }
    if (ScriptingMethod* start = m_Methods[MonoScript::kCoroutineStart])
        InvokeMethodOrCoroutineChecked(start, nullptr);
}

void MonoBehaviour::CallDelayedStartCall(Object* object, void*)
{
    // The instance can be gone by the time the delayed call comes. If a per-frame call has already
    // applied the start rule, CallStartRule returns without doing anything.
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(object);
    if (behaviour->GetInstance() != nullptr)
        behaviour->CallStartRule();
}

void MonoBehaviour::CallUpdateMethod(int slot)
{
    if (GetInstance() == nullptr)
        return;
    // This is where a component that was not started earlier gets its start calls, right before
    // its first per-frame call. The hint marks the started case as the usual one, as this runs for
    // each component in each frame.
    if (__builtin_expect(m_DidStart == 0, 0))
    {
        CallStartRule();
        if (GetInstance() == nullptr)
            return;
    }
    // The table is indexed without a test of its own, so a component with an instance must have
    // its method table set.
    ScriptingMethod* method = m_Methods[slot];
    // Activity is tested after the start rule because the start methods may have deactivated the
    // object; the per-frame call is then left out.
    if (method == nullptr || !IsActiveInHierarchy())
        return;
    ScriptingInvocation invocation(method);
    invocation.object = GetInstance();
    // Names this component as the source of an exception the script throws. Set it on each
    // invocation made for a component.
    invocation.objectInstanceIDContextForException = this;
    invocation.Invoke();
}

void MonoBehaviour::CallRenderObject(Behaviour& behaviour)
{
    // Only script components join the render manager's OnRenderObject list.
    static_cast<MonoBehaviour&>(behaviour).CallUpdateMethod(MonoScript::kRenderObject);
}

// This and the next two differ only in the slot they pass. Whichever of them comes first for a
// component applies the start rule.
void MonoBehaviour::Update()
{
    CallUpdateMethod(MonoScript::kUpdate);
}

void MonoBehaviour::FixedUpdate()
{
    CallUpdateMethod(MonoScript::kFixedUpdate);
}

void MonoBehaviour::LateUpdate()
{
    CallUpdateMethod(MonoScript::kLateUpdate);
}

void MonoBehaviour::CallOnRenderObject()
{
    if (GetInstance() == nullptr)
        return;
    // Called without a test, as CallStartRule returns by itself once the component has started.
    // GetCachedMethod then looks at the instance again, which covers a start method that destroyed
    // it.
    CallStartRule();
    ScriptingMethod* method = GetCachedMethod(MonoScript::kRenderObject);
    if (method == nullptr || !IsActiveInHierarchy())
        return;
    ScriptingInvocation invocation(method);
    invocation.object = GetInstance();
    invocation.objectInstanceIDContextForException = this;
    invocation.Invoke();
}

void MonoBehaviour::CallOnRenderImage(RenderTexture* source, RenderTexture* destination)
{
    if (GetInstance() == nullptr)
        return;
    CallStartRule();
    ScriptingMethod* method = GetCachedMethod(MonoScript::kRenderImageFilter);
    // Unlike the per-frame calls, this one does not ask whether the object is active in the
    // hierarchy; the caller decides that.
    if (method == nullptr || GetInstance() == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.object = GetInstance();
    invocation.objectInstanceIDContextForException = this;
    // A missing texture is passed as a null argument, not left out, so that destination stays the
    // second parameter.
    invocation.arguments.AddObject(source != nullptr ? GetScriptingWrapper(source) : nullptr);
    invocation.arguments.AddObject(destination != nullptr ? GetScriptingWrapper(destination) : nullptr);
    invocation.Invoke();
}

void MonoBehaviour::CallOnRenderImageFilter(Behaviour* behaviour, RenderTexture* source, RenderTexture* destination)
{
    // Static, so that it can be passed on as a plain function. The cast is not checked: behaviour
    // must be a script component.
    static_cast<MonoBehaviour*>(behaviour)->CallOnRenderImage(source, destination);
}

// ---- Calls by name --------------------------------------------------------------------------

void MonoBehaviour::CallMethodInactive(ScriptingMethod* method)
{
    // The start rule is not applied and neither the enabled nor the active state is tested, so the
    // method runs on inactive components and m_DidStart keeps its value.
    if (method == nullptr || GetInstance() == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.object = GetInstance();
    invocation.objectInstanceIDContextForException = this;
    invocation.AdjustArgumentCount();
    invocation.InvokeWithArgumentCheck();
}

// Null is returned for a method that returns nothing, for a call that could not be made and for
// one that threw. Only the exception parameter tells the last case from the others, so callers
// must look at it first.
MonoObject* MonoBehaviour::InvokeWithArgument(ScriptingMethod* method, MonoObject* argument, MonoException** exception)
{
    *exception = nullptr;
    MonoObject* instance = GetInstance();
    if (method == nullptr || instance == nullptr)
        return nullptr;
    ScriptingInvocation invocation(method);
    invocation.object = instance;
    invocation.objectInstanceIDContextForException = this;
    // The exception is handed to the caller, which decides about logging;
    // InvokeMethodOrCoroutineChecked logs it, and logging here as well would report it twice.
    invocation.logException = false;

    const int parameters = ScriptingMethodGetParameterCount(method);
    // An argument given to a method without parameters is dropped and the call is still made.
    if (parameters == 0)
        return invocation.InvokeChecked(exception);

    // Reached with two or more parameters, or with one parameter and no argument. From here on
    // there is exactly one parameter and argument is not null, which the class lookups below rely
    // on.
    if (parameters != 1 || argument == nullptr)
    {
        char message[1024];
        const std::string className = GetScriptClassName();
        const char* name = ScriptingMethodGetName(method);
        int written = std::snprintf(message, sizeof(message), "Failed to call function %s of class %s\n", name, className.c_str());
        // snprintf returns the length the whole text would have had. For 1500 characters, written
        // becomes 1023, so the second call still starts inside the buffer with one byte left for
        // the terminator.
        if (written < 0 || written >= static_cast<int>(sizeof(message)))
            written = static_cast<int>(sizeof(message)) - 1;
        if (argument != nullptr)
            std::snprintf(message + written, sizeof(message) - written, "Calling function %s with 1 parameter but the function requires %d.", name, parameters);
        else
            std::snprintf(message + written, sizeof(message) - written, "Calling function %s with no parameters but the function requires %d.", name, parameters);
        ErrorStringObject(message, GetInstanceID());
        return nullptr;
    }

    const int parameterCode = ScriptingMethodGetParameterTypeCode(method, 0);
    const int argumentCode = BoxedTypeCode(argument);
    MonoClass* parameterClass = ScriptingMethodGetParameterClass(method, 0);
    MonoClass* argumentClass = mono_object_get_class(argument);
    // A converted number lives here for the call.
    union
    {
        // The members share one address, so &converted points at the value whichever of them was
        // written. The union is declared outside the branches because the call is made after they
        // end.
        int32_t asInt;
        float asFloat;
        double asDouble;
    } converted = {};
    // A boxed value's data; null for reference types (which have none to unbox).
    void* data = mono_class_is_valuetype(argumentClass) ? mono_object_unbox(argument) : nullptr;
    double number = 0.0;

    bool passed = true;
    // Equal types come first, so an int for an int parameter is passed without a detour through
    // double. This branch also serves types the number rule does not know, such as bool and long.
    if (IsPrimitiveTypeCode(parameterCode) && parameterCode == argumentCode)
    {
        invocation.arguments.AddStruct(data);
    }
    else if (IsNumberTypeCode(parameterCode) && ReadNumber(argumentCode, data, number))
    {
        // int, float and double convert into one another (through double, which holds each of
        // them exactly, so every conversion rounds once, as a direct cast would).
        if (parameterCode == MONO_TYPE_I4)
            converted.asInt = NumberToInt(number);
        else if (parameterCode == MONO_TYPE_R4)
            converted.asFloat = static_cast<float>(number);
        else
            converted.asDouble = number;
        // A double 2.9 reaches an int parameter as 2, and an int 7 reaches a float parameter as
        // 7.0.
        invocation.arguments.AddStruct(&converted);
    }
    else if (parameterCode == MONO_TYPE_STRING && argumentCode == MONO_TYPE_STRING)
    {
        invocation.arguments.AddObject(argument);
    }
    else if (parameterCode == MONO_TYPE_VALUETYPE && parameterClass == argumentClass)
    {
        // Structs and enums share this type code, so the classes must be the same. An enum passed
        // for a different enum goes to the reflection call.
        invocation.arguments.AddStruct(data);
    }
    else if (parameterCode == MONO_TYPE_CLASS && parameterClass != nullptr && mono_class_is_subclass_of(argumentClass, parameterClass, 1))
    {
        // The last argument of the test makes it accept interfaces too, so a parameter of
        // interface type takes an object whose class implements it.
        invocation.arguments.AddObject(argument);
    }
    else if (parameterCode == MONO_TYPE_OBJECT)
    {
        // An object parameter takes anything, so a boxed number is passed in its box and not as
        // raw data.
        invocation.arguments.AddObject(argument);
    }
    else
    {
        // An int for a long parameter ends here, for example: the codes differ and long is not one
        // of the three convertible numbers.
        passed = false;
    }
    if (passed)
        return invocation.InvokeChecked(exception);

    // No rule applies: the managed side calls it by reflection.
    const CommonScriptingClasses* common = CommonClasses();
    if (common == nullptr || common->setupCoroutineInvokeMember == nullptr)
        return nullptr;
    // The invoked method is static, so the instance goes in as the first argument, followed by the
    // method's name. All three are references and are passed as they are, not by address.
    void* arguments[] = {instance, ScriptingStringNew(ScriptingMethodGetName(method)), argument};
    MonoObject* raised = nullptr;
    MonoObject* result = mono_runtime_invoke(common->setupCoroutineInvokeMember, nullptr, arguments, &raised);
    *exception = reinterpret_cast<MonoException*>(raised);
    // An exception replaces the result, as with InvokeChecked above, so callers handle both ways
    // of calling alike.
    return raised == nullptr ? result : nullptr;
}

Coroutine* MonoBehaviour::InvokeMethodOrCoroutineChecked(ScriptingMethod* method, MonoObject* argument)
{
    MonoException* exception = nullptr;
    MonoObject* result = InvokeWithArgument(method, argument, &exception);
    // The exception is logged against this component and goes no further, so one failing script
    // method does not stop the caller.
    if (exception != nullptr)
    {
        LogScriptException(exception, GetInstanceID(), nullptr);
        return nullptr;
    }
    const CommonScriptingClasses* common = CommonClasses();
    // The declared return type decides, not the class of the returned object: a method declared to
    // return object does not start a coroutine even if it returns an enumerator.
    if (result != nullptr && common != nullptr && ScriptingMethodGetReturnClass(method) == common->iEnumerator)
        return StartCoroutine(result, method);
    return nullptr;
}

// ---- Engine messages ------------------------------------------------------------------------

bool MonoBehaviour::CanHandleMessage(Object* receiver, int messageID, MessageData&)
{
    MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(receiver);
    // Methods for engine messages follow the fixed slots in the same table, so message 3 is found
    // at kMethodsForMessages + 3. HandleMessage uses the same index.
    return behaviour.GetCachedMethod(MonoScript::kMethodsForMessages + messageID) != nullptr;
}

void MonoBehaviour::HandleMessage(Object* receiver, int messageID, MessageData& data)
{
    MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(receiver);
    ScriptingMethod* method = behaviour.GetCachedMethod(MonoScript::kMethodsForMessages + messageID);
    if (method == nullptr)
        return;
    // Only messages with this option are held back from a disabled component; the others still
    // reach its script. The start rule is not applied here, so a message can arrive before the
    // start methods have run.
    if (!behaviour.GetEnabled() && GetMessageHandler().GetMessage(messageID).HasOption(MessageIdentifier::kDontSendToDisabled))
        return;

    ScriptingInvocation invocation(method);
    invocation.object = behaviour.GetInstance();
    invocation.objectInstanceIDContextForException = &behaviour;
    // At most one argument is added, chosen by the type the sender stored in data; reading it as
    // another type would misread the stored value.
    switch (data.parameterClass)
    {
    case kNoMessageParameter:
        break;
    case kIntMessageParameter:
        invocation.arguments.AddInt(data.GetInt());
        break;
    case kBoolMessageParameter:
        invocation.arguments.AddBool(data.GetBool());
        break;
    case kFloatMessageParameter:
        invocation.arguments.AddFloat(data.GetFloat());
        break;
    case kScriptObjectMessageParameter:
        if (MonoObject* object = data.scriptObject)
        {
            MonoClass* expected = ScriptingMethodGetFirstParameterClass(method);
            MonoClass* actual = mono_object_get_class(object);
            // The object is passed as a bare reference, so a wrong class has to be stopped here.
            // Numbers are not converted as they are in InvokeWithArgument; a mismatch is logged
            // and the call left out.
            if (expected != nullptr && !mono_class_is_subclass_of(actual, expected, 1))
            {
                char message[1024];
                std::snprintf(message, sizeof(message), "%s couldn't be called because the expected parameter %s doesn't match %s.",
                              ScriptingMethodGetName(method), mono_class_get_name(expected), mono_class_get_name(actual));
                ErrorStringObject(message, behaviour.GetInstanceID());
                return;
            }
        }
        invocation.arguments.AddObject(data.scriptObject);
        break;
    case kCollisionMessageParameter:
        // The record as the receiving side sees it (the dispatch has set its side byte), converted
        // by the script API's installed converter.
        invocation.arguments.AddObject(ConvertCollisionMessageArgument(data.GetPointer<CollisionRecord>()));
        break;
    default:
        invocation.arguments.AddObject(GetScriptingWrapper(data.GetPointer<Object>()));
        break;
    }
    // Has to follow the switch, as the message may carry an argument that the script's method does
    // not declare.
    invocation.AdjustArgumentCount();

    MonoException* exception = nullptr;
    MonoObject* result = invocation.InvokeChecked(&exception);
    const CommonScriptingClasses* common = CommonClasses();
    // The same rule as in InvokeMethodOrCoroutineChecked: a method declared to return IEnumerator
    // is continued as a coroutine, unless it threw or returned null.
    if (exception == nullptr && result != nullptr && common != nullptr && ScriptingMethodGetReturnClass(method) == common->iEnumerator)
        behaviour.StartCoroutine(result, method);
}

uint32_t MonoBehaviour::GetMessageSupportMask()
{
    if (GetInstance() == nullptr || m_Methods == nullptr)
        return 0;
    struct MaskBit
    {
        const char* message;
        uint32_t bit;
    };
    // Enter and exit share a bit, so a script with either method asks for both kinds of event.
    static const MaskBit kBits[] = {
        {"OnCollisionStay", kSupportsCollisionStay},
        {"OnCollisionEnter", kSupportsCollisionEnterExit},
        {"OnCollisionExit", kSupportsCollisionEnterExit},
        {"OnWillRenderObject", kSupportsWillRenderObject},
        {"OnAnimatorMove", kSupportsAnimatorMove},
        {"OnAnimatorIK", kSupportsAnimatorIK},
    };
    uint32_t mask = 0;
    for (const MaskBit& each : kBits)
    {
        const int index = MessageIndex(each.message);
        // The index is tested first: a message without a number gives -1, which would read the
        // slot before the message part of the table.
        if (index >= 0 && m_Methods[MonoScript::kMethodsForMessages + index] != nullptr)
            mask |= each.bit;
    }
    return mask;
}

// ---- OnGUI ----------------------------------------------------------------------------------

BehaviourGUIState& MonoBehaviour::GetGUIState()
{
    // Made on first use, so components without GUI code carry no state. Later calls return the
    // same object, which keeps its contents between passes.
    if (m_GUIState == nullptr)
        m_GUIState = std::make_unique<BehaviourGUIState>();
    return *m_GUIState;
}

namespace
{
// The GUI state, when the GUI event manager made one (some test processes have none).
bool EventIsUsed(GUIState* state)
{
    // Without a GUI state no event can count as used, so DoGUI returns false then.
    return state != nullptr && state->GetEvent().type == InputEvent::kUsed;
}
}

// Runs one GUI pass and returns whether the script used the event. The native state is opened
// first, then the managed side, then OnGUI runs. Without an exception they are closed in reverse
// order; with one, the second half of the method does the closing.
bool MonoBehaviour::DoGUI(int layoutType, int skinMode)
{
    ScriptingMethod* onGUI = GetCachedMethod(MonoScript::kGUI);
    if (onGUI == nullptr)
        return false;
    CallStartRule();
    const CommonScriptingClasses* common = CommonClasses();
    // The start methods may have removed the instance. This is tested before anything is opened,
    // so returning here leaves nothing to close.
    if (GetInstance() == nullptr || common == nullptr)
        return false;

    GUIState* state = GetGUIStatePtr();
    if (state != nullptr)
    {
        GUIClip::BeginOnGUI(*state);
        state->BeginOnGUI(GetGUIState());
    }
    MonoException* exception = nullptr;
    if (common->guiUtilityBeginGUI != nullptr)
    {
        int32_t owner = GetInstanceID();
        // Value arguments are passed by address, so the instance ID needs a local variable that
        // lives through the call.
        void* arguments[] = {&skinMode, &owner, &layoutType};
        InvokeStaticMethodLogged(common->guiUtilityBeginGUI, arguments, &exception);
    }

    // If the managed begin call threw, OnGUI is left out and that exception takes the same path
    // below as one from OnGUI.
    if (exception == nullptr)
    {
        ScriptingInvocation invocation(onGUI);
        invocation.object = GetInstance();
        invocation.objectInstanceIDContextForException = this;
        // Not logged at once, because EndGUIFromException below may find that the exception is a
        // way of leaving the GUI pass and not an error.
        invocation.logException = false;
        invocation.InvokeChecked(&exception);
    }
    if (exception == nullptr)
    {
        if (common->guiUtilityEndGUI != nullptr)
        {
            void* arguments[] = {&layoutType};
            // An exception from the end call does not change the result, and the native state is
            // closed all the same.
            MonoException* ignored = nullptr;
            InvokeStaticMethodLogged(common->guiUtilityEndGUI, arguments, &ignored);
        }
        if (state != nullptr)
        {
            // The reverse of the opening order: the state was begun last, so it ends first.
            state->EndOnGUI();
            GUIClip::EndOnGUI(*state);
        }
        return EventIsUsed(state);
    }

    void* arguments[] = {exception};
    MonoException* ignored = nullptr;
    MonoObject* ended = ScriptingInvokeEngineMethod("GUIUtility", "EndGUIFromException", arguments, &ignored);
    if (state != nullptr)
    {
        // OnGUI may have stopped between opening a clip and closing it, so the clips are cleared
        // as a whole instead of being ended as a balanced set.
        GUIClip::Clear(*state);
        state->EndOnGUI();
    }
    // True means that the managed side has dealt with the exception, so the pass counts as a
    // normal one and nothing is logged. A null result, as when the end call itself failed, leads
    // to the log below.
    if (ended != nullptr && *static_cast<MonoBoolean*>(mono_object_unbox(ended)) != 0)
        return EventIsUsed(state);
    LogScriptException(exception, GetInstanceID(), nullptr);
    // An exception that counts as an error reports the event as not used, whatever the script did
    // with it before.
    return false;
}

// ---- What the GUI event manager calls of script components ----------------------------------

namespace
{
void MakeMasterEventCurrent()
{
    const CommonScriptingClasses* common = CommonClasses();
    if (common == nullptr || common->eventInternalMakeMasterEventCurrent == nullptr)
        return;
    MonoException* exception = nullptr;
    InvokeStaticMethodLogged(common->eventInternalMakeMasterEventCurrent, nullptr, &exception);
}

bool GUIScriptUsesLayout(Behaviour& behaviour)
{
    // The cast is not checked here or in the two functions below: the GUI event manager must pass
    // script components only.
    return static_cast<MonoBehaviour&>(behaviour).GetUseGUILayout();
}

bool GUIScriptDoGUI(Behaviour& behaviour, int layoutType, int skinMode)
{
    return static_cast<MonoBehaviour&>(behaviour).DoGUI(layoutType, skinMode);
}

BehaviourGUIState& GUIScriptState(Behaviour& behaviour)
{
    return static_cast<MonoBehaviour&>(behaviour).GetGUIState();
}

// Lets the GUI event manager call script components through plain functions. The entries are
// matched by position, so their order must follow the members of GUIScriptCallbacks. The table
// lives as long as the program, so the pointer handed out below stays valid.
const GUIScriptCallbacks kGUIScriptCallbacks = {&MakeMasterEventCurrent, &GUIScriptUsesLayout, &GUIScriptDoGUI, &GUIScriptState};
}

void InstallMonoGUIScriptCallbacks()
{
    SetGUIScriptCallbacks(&kGUIScriptCallbacks);
}

void SetCollisionMessageConverter(CollisionMessageConverter converter)
{
    // Replaces the converter set before. After a call with null, collision messages still run, but
    // with a null argument and a logged error.
    g_CollisionMessageConverter = converter;
}

CollisionMessageConverter GetCollisionMessageConverter()
{
    return g_CollisionMessageConverter;
}
