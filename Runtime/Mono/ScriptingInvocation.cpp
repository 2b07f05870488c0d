/*
 * Carries native calls into managed code and turns what they raise into log entries. A caller
 * builds an invocation, sets its target, appends arguments and then picks one of the invoke
 * methods; the method record comes from the caller or from the registry and may be null until
 * then. The record's directEntryKind decides the route: a direct entry skips the runtime's invoke
 * and the argument block, while other methods go through mono_runtime_invoke with that block. The
 * free functions call static methods without a record, or translate runtime objects into the
 * registry's records and types.
 */
#include "Runtime/Mono/ScriptingInvocation.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingDirectInvoke.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingStrings.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>

#include <cstdio>
#include <cstring>
#include <string>

// ---------------------------------------------------------------------------------------------
// ScriptingArguments

int ScriptingArguments::Append(void* argument, int type)
{
    // Does no bounds check of its own: each Add function asks IsFull first, and the index must
    // stay below kMaxArguments.
    m_Arguments[m_Count] = argument;
    m_Types[m_Count] = type;
    return ++m_Count;
}

// When the block is full this logs and the Add function returns the unchanged count, so the extra
// argument is dropped and the ten before it stay valid.
bool ScriptingArguments::IsFull() const
{
    // Callers add at most three arguments; an eleventh is a programming error.
    if (m_Count < kMaxArguments)
        return false;
    AssertString("ScriptingArguments: more than ten arguments");
    return true;
}

int ScriptingArguments::AddBool(bool value)
{
    if (IsFull())
        return m_Count;
    // A managed bool is one byte: the slot's first byte (little-endian) holds it.
    m_Values[m_Count] = value ? 1 : 0;
    // The runtime wants the address of a value-type argument, so the pointer refers to the slot of
    // the same index inside this block. The block must therefore stay in place until the call is
    // over.
    return Append(&m_Values[m_Count], kArgumentBool);
}

int ScriptingArguments::AddInt(int32_t value)
{
    if (IsFull())
        return m_Count;
    m_Values[m_Count] = value;
    return Append(&m_Values[m_Count], kArgumentInt);
}

int ScriptingArguments::AddFloat(float value)
{
    if (IsFull())
        return m_Count;
    // Copies the bits instead of assigning, as the slot is an integer: assigning 1.5 would store
    // 1, and the managed side would read those bits as a float.
    std::memcpy(&m_Values[m_Count], &value, sizeof(value));
    return Append(&m_Values[m_Count], kArgumentFloat);
}

int ScriptingArguments::AddString(const char* text)
{
    if (IsFull())
        return m_Count;
    // A string is a reference, so the argument is the object itself and no value slot is used.
    // Null text arrives as an empty managed string, not as a null reference.
    return Append(ScriptingStringNew(text != nullptr ? text : ""), kArgumentString);
}

int ScriptingArguments::AddObject(MonoObject* object)
{
    if (IsFull())
        return m_Count;
    return Append(object, kArgumentObject);
}

int ScriptingArguments::AddStruct(void* data)
{
    if (IsFull())
        return m_Count;
    // Only the address is kept, so the caller's data must live until the invoke has returned.
    return Append(data, kArgumentStruct);
}

// ---------------------------------------------------------------------------------------------
// ScriptingInvocation

ScriptingInvocation::ScriptingInvocation(MonoClass* klass, const char* methodName)
    : ScriptingInvocation()
{
    // Without a manager the method stays null. Nothing is reported here; the invoke methods and
    // CheckArguments log it when the call is attempted.
    MonoManager* manager = GetMonoManagerPtr();
    method = manager != nullptr ? manager->GetScriptingMethodRegistry().GetMethod(klass, methodName) : nullptr;
}

ScriptingInvocation::ScriptingInvocation(const char* nameSpace, const char* className, const char* methodName)
    : ScriptingInvocation()
{
    MonoManager* manager = GetMonoManagerPtr();
    method = manager != nullptr ? manager->GetScriptingMethodRegistry().GetMethodByNames(nameSpace, className, methodName) : nullptr;
}

// Read only when a message is logged, so the context object must still be alive after the managed
// call, which may have run code that destroys objects.
int ScriptingInvocation::ContextInstanceID() const
{
    return objectInstanceIDContextForException != nullptr ? objectInstanceIDContextForException->GetInstanceID() : 0;
}

MonoObject* ScriptingInvocation::InvokeChecked(MonoException** exception)
{
    *exception = nullptr;
    if (method == nullptr)
    {
        ErrorString("Failed to call function because it was null");
        return nullptr;
    }
    MonoObject* result = nullptr;
    // Direct entries exist only for parameterless instance methods, so these branches do not pass
    // the argument block, and they need a non-null target.
    if (method->directEntryKind == kDirectEntryVoid)
    {
        *exception = InvokeScriptingDirectEntry(method->directEntry, object);
    }
    else if (method->directEntryKind == kDirectEntryObject)
    {
        result = InvokeScriptingDirectEntryObject(method->directEntry, object, exception);
    }
    else if (method->directEntryKind == kDirectEntryBool)
    {
        // Boxed as the runtime's invoke would hand it back.
        bool answer = false;
        *exception = InvokeScriptingDirectEntryBool(method->directEntry, object, &answer);
        MonoBoolean value = answer ? 1 : 0;
        // Boxing allocates a managed object, which InvokeBool avoids by reading the direct answer.
        // After an exception there is no answer to box.
        result = *exception == nullptr ? mono_value_box(mono_domain_get(), mono_get_boolean_class(), &value) : nullptr;
    }
    else
    {
        // Given this variable, the runtime hands a managed exception back through it instead of
        // unwinding through the native frames.
        MonoObject* raised = nullptr;
        result = mono_runtime_invoke(method->monoMethod, object, arguments.InArgs(), &raised);
        *exception = reinterpret_cast<MonoException*>(raised);
    }
    if (*exception == nullptr)
        return result;
    HandleException(*exception);
    return nullptr;
}

// With logging off the exception is not reported here; callers of InvokeChecked and InvokeBool
// still receive it through their out parameter.
void ScriptingInvocation::HandleException(MonoException* exception)
{
    if (logException)
        LogScriptException(exception, ContextInstanceID(), nullptr);
}

bool ScriptingInvocation::InvokeBool(MonoException** exception)
{
    // No method: InvokeChecked logs it and the answer is false.
    if (method != nullptr && method->directEntryKind == kDirectEntryBool)
    {
        // The answer itself, nothing boxed.
        bool answer = false;
        *exception = InvokeScriptingDirectEntryBool(method->directEntry, object, &answer);
        if (*exception != nullptr)
            HandleException(*exception);
        // No separate exception case is needed: the direct call already sets the answer to false
        // when something was raised.
        return answer;
    }
    // Covers runtime-invoked methods and a missing method. A null result, as from a void method,
    // counts as false. Any other result must be a boxed bool, since its first byte is read without
    // looking at the class.
    MonoObject* result = InvokeChecked(exception);
    if (*exception != nullptr || result == nullptr)
        return false;
    // A boxed System.Boolean: one byte of data after the object header.
    return *static_cast<MonoBoolean*>(mono_object_unbox(result)) != 0;
}

// Lets a caller offer more arguments than a method declares. With three appended and one parameter
// the count becomes 1 and the first argument is passed; trailing ones go first, so order matters
// when appending. Too few arguments are left for CheckArguments to reject.
void ScriptingInvocation::AdjustArgumentCount()
{
    if (method == nullptr)
        return;
    const int parameters = ScriptingMethodGetParameterCount(method);
    if (arguments.GetCount() > parameters)
        arguments.SetCount(parameters);
}

bool ScriptingInvocation::CheckArguments()
{
    if (method == nullptr)
    {
        ErrorString("Failed to call function because it was null");
        return false;
    }
    char message[1024];
    if (method->isInstance && object == nullptr)
    {
        std::snprintf(message, sizeof(message), "Failed to call instance function %s because the no object was provided", ScriptingMethodGetName(method));
        ErrorStringObject(message, ContextInstanceID());
        return false;
    }
    if (!method->isInstance && object != nullptr)
    {
        std::snprintf(message, sizeof(message), "Failed to call static function %s because an object was provided", ScriptingMethodGetName(method));
        ErrorStringObject(message, ContextInstanceID());
        return false;
    }
    if (ScriptingMethodGetParameterCount(method) != arguments.GetCount())
        return false;
    // Compares classes for non-null object arguments only. Values, strings and structs are not
    // compared with the parameter types, so the caller must know that those fit.
    for (int i = 0; i < arguments.GetCount(); ++i)
    {
        if (arguments.GetType(i) != ScriptingArguments::kArgumentObject || arguments.GetObject(i) == nullptr)
            continue;
        MonoClass* parameter = ScriptingMethodGetParameterClass(method, i);
        MonoClass* argument = mono_object_get_class(arguments.GetObject(i));
        // The final 0 leaves interfaces out of the test: the argument's class must be the
        // parameter's class or derive from it, and an object offered for an interface parameter is
        // refused.
        if (parameter == nullptr || !mono_class_is_subclass_of(argument, parameter, 0))
            return false;
    }
    return true;
}

MonoObject* ScriptingInvocation::InvokeWithArgumentCheck()
{
    if (!CheckArguments())
        return nullptr;
    return Invoke();
}

// ---------------------------------------------------------------------------------------------
// Static calls by method and by name

MonoObject* InvokeStaticMethodLogged(MonoMethod* method, void** arguments, MonoException** exception)
{
    // Written to *exception on success too, so the caller's variable need not be initialised. The
    // null target means the method must be static.
    MonoObject* raised = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &raised);
    *exception = reinterpret_cast<MonoException*>(raised);
    if (raised == nullptr)
        return result;
    LogScriptException(*exception, 0, nullptr);
    return nullptr;
}

MonoObject* ScriptingInvokeEngineMethod(const char* className, const char* methodName, void** arguments, MonoException** exception)
{
    *exception = nullptr;
    MonoMethod* method = FindEngineMethod(className, methodName);
    if (method == nullptr)
    {
        const std::string message = std::string("Couldn't call method ") + methodName + " because the class " + className + " couldn't be found.";
        ErrorString(message);
        return nullptr;
    }
    return InvokeStaticMethodLogged(method, arguments, exception);
}

MonoObject* ScriptingInvokeEngineMethod(const char* className, const char* methodName, void** arguments)
{
    // The exception has already been logged by the other overload, so dropping it loses only the
    // caller's chance to react.
    MonoException* exception = nullptr;
    return ScriptingInvokeEngineMethod(className, methodName, arguments, &exception);
}

MonoObject* ScriptingInvokeMethodByName(MonoClass* klass, const char* methodName, void** arguments)
{
    // The -1 accepts any parameter count. With overloads the name alone does not say which one is
    // found, so the argument array is only reliable for a name the class uses once.
    MonoMethod* method = klass != nullptr ? mono_class_get_method_from_name(klass, methodName, -1) : nullptr;
    if (method == nullptr)
    {
        const std::string message = std::string("Couldn't call method ") + methodName + " in class " +
                                    (klass != nullptr ? mono_class_get_name(klass) : "") + " because it wasn't found.";
        ErrorString(message);
        return nullptr;
    }
    MonoException* exception = nullptr;
    return InvokeStaticMethodLogged(method, arguments, &exception);
}

// ---------------------------------------------------------------------------------------------
// Lookups through the script manager's registry

ScriptingMethod* ScriptingMethodForObject(MonoObject* object, ScriptingMethod* method)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (object == nullptr || method == nullptr || manager == nullptr)
        return nullptr;
    // Resolves the method against the object's actual class: given a base class's virtual method
    // and an object whose class overrides it, the override's record comes back.
    return manager->GetScriptingMethodRegistry().GetRecordForMethod(mono_object_get_virtual_method(object, method->monoMethod));
}

void ScriptingClassGetMethods(MonoClass* klass, std::vector<ScriptingMethod*>& out)
{
    MonoManager* manager = GetMonoManagerPtr();
    // Without a manager or a class the vector is left as it was.
    if (manager != nullptr && klass != nullptr)
        manager->GetScriptingMethodRegistry().GetMethods(klass, out, kScriptingMethodDontSearchBaseClasses);
}

MonoClass* GetScriptingTypeOfSystemType(MonoObject* systemType)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (systemType == nullptr || manager == nullptr)
        return nullptr;
    // The cast is unchecked, so the object must really be a System.Type. The wrapped type is
    // turned into its class, which the type registry then maps to its own answer.
    MonoType* type = mono_reflection_type_get_type(reinterpret_cast<MonoReflectionType*>(systemType));
    return type != nullptr ? manager->GetScriptingTypeRegistry().GetType(mono_class_from_mono_type(type)) : nullptr;
}
