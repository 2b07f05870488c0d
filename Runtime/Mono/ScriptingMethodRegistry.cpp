/*
 * Answers lookups of managed classes and methods from maps and turns to the provider or the
 * factory only on a miss, storing null answers too. A lookup by names runs through the type
 * registry to a class, then to that class's list of answers, then up its base classes. m_Records
 * holds the method records that must be released, while the name lists borrow pointers from it, so
 * both maps are emptied together.
 */
#include "Runtime/Mono/ScriptingMethodRegistry.h"

#include <mono/metadata/class.h>


// ---------------------------------------------------------------------------------------------
// ScriptingTypeRegistry

MonoClass* ScriptingTypeRegistry::GetType(MonoClass* klass)
{
    if (klass == nullptr)
        return nullptr;
    auto found = m_TypesByClass.find(klass);
    if (found != m_TypesByClass.end())
        return found->second;
    MonoClass* type = m_Provider->ScriptingTypeOfClass(klass);
    m_TypesByClass.emplace(klass, type);
    return type;
}

MonoClass* ScriptingTypeRegistry::FindType(const char* nameSpace, const char* name)
{
    // A std::string cannot be built from a null pointer, so a null namespace or name is looked up
    // as an empty one.
    std::pair<std::string, std::string> key(nameSpace != nullptr ? nameSpace : "", name != nullptr ? name : "");
    auto found = m_TypesByName.find(key);
    if (found != m_TypesByName.end())
        return found->second;
    MonoClass* klass = m_Provider->FindClassInAnyLoadedImage(key.first.c_str(), key.second.c_str());
    // Going through GetType puts every non-null type into m_TypesByClass as well, which is the map
    // Clear releases from.
    MonoClass* type = klass != nullptr ? GetType(klass) : nullptr;
    m_TypesByName.emplace(std::move(key), type);
    return type;
}

// Releases through m_TypesByClass alone: the name map repeats the same pointers, and walking it
// too would release a type twice.
void ScriptingTypeRegistry::Clear()
{
    for (const auto& entry : m_TypesByClass)
        if (entry.second != nullptr)
            m_Provider->ReleaseScriptingType(entry.second);
    m_TypesByClass.clear();
    m_TypesByName.clear();
}

// ---------------------------------------------------------------------------------------------
// ScriptingMethodRegistry

ScriptingMethod* ScriptingMethodRegistry::Adopt(ScriptingMethod* made)
{
    if (made == nullptr)
        return nullptr;
    // emplace leaves an existing entry untouched. If GetRecordForMethod already recorded this
    // method, callers may hold that pointer, so the new record is the one given back to the
    // factory.
    auto inserted = m_Records.emplace(made->monoMethod, made);
    if (inserted.second)
        return made;
    m_Factory->ReleaseMethod(made);
    return inserted.first->second;
}

ScriptingMethod* ScriptingMethodRegistry::GetMethod(MonoClass* klass, const char* name, int filter)
{
    if (klass == nullptr || name == nullptr)
        return nullptr;
    std::vector<ScriptingMethod*>& answers = m_MethodsByName[klass][name];
    for (ScriptingMethod* answer : answers)
        if (answer == nullptr || ScriptingMethodPassesFilter(answer->monoMethod, filter))
            return answer;

    ScriptingMethod* method = Adopt(m_Factory->FindMethod(klass, name, filter));
    if (method == nullptr && (filter & kScriptingMethodDontSearchBaseClasses) == 0)
    {
        // Each level of the recursion stores the answer in its own class's list. A method found
        // two classes up ends in three lists, all pointing at one record, and the next lookup on
        // any of them needs no climb.
        if (MonoClass* parent = mono_class_get_parent(klass))
            method = GetMethod(parent, name, filter);
    }
    // The recursion may have grown the outer map; look the list up again.
    m_MethodsByName[klass][name].push_back(method);
    return method;
}

void ScriptingMethodRegistry::GetMethods(MonoClass* klass, std::vector<ScriptingMethod*>& out, int filter)
{
    for (MonoClass* current = klass; current != nullptr; current = mono_class_get_parent(current))
    {
        void* iterator = nullptr;
        // The runtime advances the iterator and returns null after the last method; it starts from
        // null again for each class. An override and the base method it overrides are separate
        // runtime methods, so both are appended.
        while (MonoMethod* method = mono_class_get_methods(current, &iterator))
            if (ScriptingMethodPassesFilter(method, filter))
                out.push_back(GetRecordForMethod(method));
        if ((filter & kScriptingMethodDontSearchBaseClasses) != 0)
            break;
    }
}

ScriptingMethod* ScriptingMethodRegistry::GetMethodByNames(const char* nameSpace, const char* className, const char* methodName, int filter)
{
    MonoClass* klass = m_Types->FindType(nameSpace, className);
    return klass != nullptr ? GetMethod(klass, methodName, filter) : nullptr;
}

ScriptingMethod* ScriptingMethodRegistry::GetRecordForMethod(MonoMethod* method)
{
    if (method == nullptr)
        return nullptr;
    auto found = m_Records.find(method);
    if (found != m_Records.end())
        return found->second;
    ScriptingMethod* record = m_Factory->CreateMethod(method);
    m_Records.emplace(method, record);
    return record;
}

void ScriptingMethodRegistry::Clear()
{
    // Every record is in m_Records exactly once; the name lists only point at them.
    for (const auto& entry : m_Records)
        m_Factory->ReleaseMethod(entry.second);
    m_Records.clear();
    m_MethodsByName.clear();
}
