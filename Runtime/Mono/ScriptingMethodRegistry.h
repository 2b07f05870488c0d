#pragma once
// The script manager's caches of managed lookups. Main thread only; cleared at every reload of
// the assemblies, which releases every method record (anything that keeps a record rebuilds
// after a reload).
//
// ScriptingMethodRegistry: methods by (class, name). A lookup that found nothing is cached too
// (a null entry), and a null entry answers "missing" whatever filter a later lookup of the same
// name asks for. Records are unique per runtime method.
// ScriptingTypeRegistry: classes by (namespace, name), null answers included, and the scripting
// type of a class (in this runtime the class itself).
#include "Runtime/Mono/ScriptingMethod.h"

#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// What the type registry asks on a miss; the script manager implements it.
class IScriptingTypeProvider
{
public:
    virtual ~IScriptingTypeProvider() {}
    // The class of that name in any loaded image; null when none.
    virtual MonoClass* FindClassInAnyLoadedImage(const char* nameSpace, const char* name) = 0;
    // The scripting type of a class (the identity here).
    virtual MonoClass* ScriptingTypeOfClass(MonoClass* klass) = 0;
    // Releases a type the registry held (nothing here).
    virtual void ReleaseScriptingType(MonoClass* type) = 0;
};

class ScriptingTypeRegistry
{
public:
    // provider: not owned, outlives the registry.
    explicit ScriptingTypeRegistry(IScriptingTypeProvider* provider) : m_Provider(provider) {}
    ~ScriptingTypeRegistry() { Clear(); }

    MonoClass* GetType(MonoClass* klass);
    MonoClass* FindType(const char* nameSpace, const char* name);
    void Clear();

private:
    IScriptingTypeProvider* m_Provider;
    std::map<std::pair<std::string, std::string>, MonoClass*> m_TypesByName;
    std::unordered_map<MonoClass*, MonoClass*> m_TypesByClass;
};

class ScriptingMethodRegistry
{
public:
    // Neither is owned; both outlive the registry.
    ScriptingMethodRegistry(IScriptingMethodFactory* factory, ScriptingTypeRegistry* types) : m_Factory(factory), m_Types(types) {}
    ~ScriptingMethodRegistry() { Clear(); }
    ScriptingMethodRegistry(const ScriptingMethodRegistry&) = delete;
    ScriptingMethodRegistry& operator=(const ScriptingMethodRegistry&) = delete;

    // The method `name` of the class (or, unless filter has kScriptingMethodDontSearchBaseClasses,
    // of its nearest base class that has one) passing the filter; null when none.
    ScriptingMethod* GetMethod(MonoClass* klass, const char* name, int filter = kScriptingMethodAny);
    // Appends every method the class declares that passes the filter, then (unless filter 8)
    // those of each base class in turn.
    void GetMethods(MonoClass* klass, std::vector<ScriptingMethod*>& out, int filter = kScriptingMethodAny);
    // The class through the type registry, then GetMethod; null when the class is missing.
    ScriptingMethod* GetMethodByNames(const char* nameSpace, const char* className, const char* methodName, int filter = kScriptingMethodAny);
    // The record of a runtime method, made on first request. Null for null.
    ScriptingMethod* GetRecordForMethod(MonoMethod* method);

    // Releases every distinct record once through the factory and empties both maps.
    void Clear();

    size_t GetRecordCount() const { return m_Records.size(); }

private:
    // Makes `made` (fresh from the factory) the record of its method, or releases it in favour
    // of the record the method already has.
    ScriptingMethod* Adopt(ScriptingMethod* made);

    IScriptingMethodFactory* m_Factory;
    ScriptingTypeRegistry* m_Types;
    // Per class, per name: the answers so far (null = looked up and missing).
    std::unordered_map<MonoClass*, std::map<std::string, std::vector<ScriptingMethod*>>> m_MethodsByName;
    std::unordered_map<MonoMethod*, ScriptingMethod*> m_Records;
};
