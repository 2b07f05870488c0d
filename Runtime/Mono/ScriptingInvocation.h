#pragma once
// The one way engine code calls managed code: an argument block (at most ten arguments) and an
// invocation that binds a method record, a target and the arguments, calls the runtime and turns
// a managed exception into a log entry. Invocations live on the stack for one call: the managed
// objects they name are valid only during that call. Main thread, or a thread attached to the
// runtime.
#include "Runtime/Mono/ScriptingDirectInvoke.h"
#include "Runtime/Mono/ScriptingMethod.h"

#include <cstdint>
#include <vector>

class Object;
class MonoManager;

class ScriptingArguments
{
public:
    enum { kMaxArguments = 10 };
    enum ArgumentType
    {
        kArgumentBool = 0,
        kArgumentInt = 1,
        kArgumentFloat = 2,
        kArgumentString = 3,
        kArgumentObject = 4,
        kArgumentStruct = 6,
    };

    // The slots are written before they are read (nothing reads past the count), so they are
    // not cleared: an invocation is built for every per-frame script call.
    ScriptingArguments() : m_Count(0) {}
    // The argument pointers point into the block itself.
    ScriptingArguments(const ScriptingArguments&) = delete;
    ScriptingArguments& operator=(const ScriptingArguments&) = delete;

    // Each appends at the current count and returns the new count. A bool is stored as 1 or 0.
    int AddBool(bool value);
    int AddInt(int32_t value);
    int AddFloat(float value);
    // A new managed string of the UTF-8 text.
    int AddString(const char* text);
    int AddObject(MonoObject* object);
    // The data address of a value-type argument (passed as is).
    int AddStruct(void* data);

    void** InArgs() { return m_Arguments; }
    int GetCount() const { return m_Count; }
    int GetType(int index) const { return m_Types[index]; }
    MonoObject* GetObject(int index) const { return static_cast<MonoObject*>(m_Arguments[index]); }
    void SetCount(int count) { m_Count = count; }

private:
    int Append(void* argument, int type);
    bool IsFull() const;

    int32_t m_Values[kMaxArguments];     // storage of bool, int and float arguments
    void* m_Arguments[kMaxArguments];    // what the runtime receives
    int32_t m_Types[kMaxArguments];      // ArgumentType
    int32_t m_Count;
};

class ScriptingInvocation
{
public:
    ScriptingInvocation() : method(nullptr), object(nullptr), objectInstanceIDContextForException(nullptr), logException(true) {}
    explicit ScriptingInvocation(ScriptingMethod* method_)
        : method(method_), object(nullptr), objectInstanceIDContextForException(nullptr), logException(true) {}
    // The method through the script manager's registry, no filter.
    ScriptingInvocation(MonoClass* klass, const char* methodName);
    ScriptingInvocation(const char* nameSpace, const char* className, const char* methodName);

    // The result (null for void methods and on an exception). *exception receives what the call
    // raised; with logging on it is also logged (context: the context object's instance ID).
    MonoObject* InvokeChecked(MonoException** exception);
    // The same; an exception is logged when logging is on and otherwise dropped. The per-frame
    // path: a method with a direct entry is entered here without further calls. Without a method
    // both log "Failed to call function because it was null" and answer null.
    MonoObject* Invoke()
    {
        if (__builtin_expect(method != nullptr, 1) && method->directEntryKind == kDirectEntryVoid)
        {
            MonoException* exception = InvokeScriptingDirectEntry(method->directEntry, object);
            if (__builtin_expect(exception != nullptr, 0))
                HandleException(exception);
            return nullptr;
        }
        MonoException* exception = nullptr;
        return InvokeChecked(&exception);
    }
    // The boolean result; false on an exception.
    bool InvokeBool(MonoException** exception);
    // Lowers the argument count to the method's parameter count when it is higher.
    void AdjustArgumentCount();
    // Logs a missing method and a wrong target; false also (silently) when the argument count or
    // an object argument's class does not match the method.
    bool CheckArguments();
    // CheckArguments, then Invoke; null when the check fails.
    MonoObject* InvokeWithArgumentCheck();

    ScriptingMethod* method;
    MonoObject* object;                  // the target; null for static methods
    Object* objectInstanceIDContextForException;   // context of logged messages; may be null
    bool logException;
    ScriptingArguments arguments;

private:
    int ContextInstanceID() const;
    // Logs the exception when logging is on.
    void HandleException(MonoException* exception);
};

// Calls a method statically; an exception is logged without context and null returned.
MonoObject* InvokeStaticMethodLogged(MonoMethod* method, void** arguments, MonoException** exception);
// The method FindEngineMethod finds, called with InvokeStaticMethodLogged; when there is none logs
// "Couldn't call method <method> because the class <class> couldn't be found." and answers null.
MonoObject* ScriptingInvokeEngineMethod(const char* className, const char* methodName, void** arguments, MonoException** exception);
MonoObject* ScriptingInvokeEngineMethod(const char* className, const char* methodName, void** arguments);
// The class's method of that name (any parameter count), called with InvokeStaticMethodLogged;
// when missing logs "Couldn't call method <method> in class <class> because it wasn't found."
MonoObject* ScriptingInvokeMethodByName(MonoClass* klass, const char* methodName, void** arguments);

// The record of the object's own implementation of an interface or virtual method.
ScriptingMethod* ScriptingMethodForObject(MonoObject* object, ScriptingMethod* method);
// Every method the class declares, as records of the script manager's registry.
void ScriptingClassGetMethods(MonoClass* klass, std::vector<ScriptingMethod*>& out);
// The scripting type wrapped by a System.Type object; null for null.
MonoClass* GetScriptingTypeOfSystemType(MonoObject* systemType);
