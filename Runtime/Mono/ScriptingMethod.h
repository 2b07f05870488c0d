#pragma once
// A managed method as native code calls it: the runtime's method, how to enter it directly, and
// whether it takes a `this`. Records are made only by a method factory and live in the script
// manager's method registry until the next reload of the assemblies (ScriptingMethodRegistry).
#include "Runtime/Mono/ScriptingTypes.h"

#include <cstdint>

struct ScriptingMethod
{
    MonoMethod* monoMethod;
    // The method's compiled code, entered through the direct-invoke helper of its kind (target,
    // no arguments); null when the method does not qualify or the runtime is not AOT-only. Set
    // only for parameterless instance methods returning void, bool or a reference.
    void* directEntry;
    uint8_t directEntryKind;   // ScriptingDirectEntryKind
    bool isInstance;
};

// Method filter bits of the registries and factories.
enum ScriptingMethodFilter
{
    kScriptingMethodAny = 0,
    kScriptingMethodInstanceOnly = 1,
    kScriptingMethodStaticOnly = 2,
    kScriptingMethodNoParameters = 4,
    kScriptingMethodDontSearchBaseClasses = 8,
};

// Makes, finds and releases method records for one runtime.
class IScriptingMethodFactory
{
public:
    virtual ~IScriptingMethodFactory() {}
    // The first method the class itself declares (declaration order) named `name` whose
    // signature passes the filter, as a new record; null when none.
    virtual ScriptingMethod* FindMethod(MonoClass* klass, const char* name, int filter) = 0;
    // A new record of a runtime method.
    virtual ScriptingMethod* CreateMethod(MonoMethod* method) = 0;
    virtual void ReleaseMethod(ScriptingMethod* method) = 0;
};

class ScriptingMethodFactory_Mono : public IScriptingMethodFactory
{
public:
    ScriptingMethod* FindMethod(MonoClass* klass, const char* name, int filter) override;
    ScriptingMethod* CreateMethod(MonoMethod* method) override;
    void ReleaseMethod(ScriptingMethod* method) override;
};

// True when the runtime method's signature passes the filter's instance/static and
// no-parameter bits.
bool ScriptingMethodPassesFilter(MonoMethod* method, int filter);

// Thin queries over a record and over classes.
const char* ScriptingMethodGetName(const ScriptingMethod* method);
int ScriptingMethodGetParameterCount(const ScriptingMethod* method);
bool ScriptingMethodIsInstance(const ScriptingMethod* method);
// Class of the return type; null for void.
MonoClass* ScriptingMethodGetReturnClass(const ScriptingMethod* method);
// Class of the first parameter; null without parameters.
MonoClass* ScriptingMethodGetFirstParameterClass(const ScriptingMethod* method);
// The class of parameter `index`; null when out of range.
MonoClass* ScriptingMethodGetParameterClass(const ScriptingMethod* method, int index);
// The runtime's type code (MONO_TYPE_*) of parameter `index`; -1 when out of range.
int ScriptingMethodGetParameterTypeCode(const ScriptingMethod* method, int index);
bool ScriptingMethodHasAttribute(const ScriptingMethod* method, MonoClass* attributeClass);

const char* ScriptingClassGetName(MonoClass* klass);
const char* ScriptingClassGetNamespace(MonoClass* klass);
MonoClass* ScriptingClassGetParent(MonoClass* klass);
bool ScriptingClassIsEnum(MonoClass* klass);
