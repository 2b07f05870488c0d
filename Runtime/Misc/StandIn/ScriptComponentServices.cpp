/*
 * Keeps one process-wide pointer to the services that answer questions about script components, so
 * callers need not know which implementation is behind it. The pointer starts at a built-in object
 * that gives neutral answers, and passing null to the setter brings that object back, so the
 * getter can hand out a reference without a check. The class name lookup goes through the same
 * pointer, from component to script to class to name.
 */
#include "Runtime/Misc/StandIn/ScriptComponentServices.h"

namespace
{
    class NullScriptComponentServices final : public ScriptComponentServices
    {
    public:
        Object* FindScriptByClassName(const char*) override { return nullptr; }
        Object* FindScriptForClass(ScriptingClassPtr) override { return nullptr; }
        int32_t GetScriptState(Object&) override { return kScriptStateUsable; }
        bool IsEditorScript(Object&) override { return false; }
        ScriptingClassPtr GetScriptClass(Object&) override { return nullptr; }
        std::string GetScriptName(Object&) override { return std::string(); }
        bool IsInterface(ScriptingClassPtr) override { return false; }
        bool IsGeneric(ScriptingClassPtr) override { return false; }
        std::string GetClassNamespace(ScriptingClassPtr) override { return std::string(); }
        std::string GetClassName(ScriptingClassPtr) override { return std::string(); }
        // Plain identity, so two null class handles also compare as related.
        bool IsSubclassOf(ScriptingClassPtr scriptClass, ScriptingClassPtr baseClass) override { return scriptClass == baseClass; }
        void GetRequiredComponentsOfScriptClass(ScriptingClassPtr, std::vector<ScriptingClassPtr>&) override {}
        Object* GetScript(Component&) override { return nullptr; }
        ScriptingClassPtr GetInstanceClass(Component&) override { return nullptr; }
        void SetScript(Component&, Object*) override {}
        bool IsBeingDestroyed(Component&) override { return false; }
    };

    // Constant initialization puts both objects in place before dynamic initializers run, so
    // static constructors elsewhere can already call the getter.
    constinit NullScriptComponentServices s_NullServices;
    constinit ScriptComponentServices* s_Services = &s_NullServices;
}

ScriptComponentServices& GetScriptComponentServices()
{
    return *s_Services;
}

void SetScriptComponentServices(ScriptComponentServices* services)
{
    // Only the address is kept: the caller still owns the object and must put null back before
    // destroying it.
    s_Services = services != nullptr ? services : &s_NullServices;
}

std::string GetScriptClassName(Component& scriptComponent)
{
    ScriptComponentServices& services = *s_Services;
    Object* script = services.GetScript(scriptComponent);
    if (script == nullptr)
        return std::string();
    ScriptingClassPtr scriptClass = services.GetScriptClass(*script);
    return scriptClass != nullptr ? services.GetClassName(scriptClass) : std::string();
}
