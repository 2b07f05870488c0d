/*
 * Holds the process-wide pointer to the script services and routes lookups through it; the pointer
 * is never null.
 */
#include "Runtime/Misc/GameObjectUtility/ScriptComponentServices.h"

namespace
{
    // Constant initialisation puts both in place before dynamic initialisers run, so even those
    // can call the services.
    constinit NullScriptComponentServices s_NullServices;
    constinit ScriptComponentServices* s_Services = &s_NullServices;
}

ScriptComponentServices& GetScriptComponentServices()
{
    return *s_Services;
}

void SetScriptComponentServices(ScriptComponentServices* services)
{
    s_Services = services != nullptr ? services : &s_NullServices;
}

std::string GetScriptClassName(Component& scriptComponent)
{
    ScriptComponentServices& services = *s_Services;
    Object* script = services.GetScript(scriptComponent);
    if (script == nullptr)
        return std::string();
    ScriptingClassPtr scriptClass = services.GetScriptClass(*script);
    // A script may exist without a class, which gives the empty name as well.
    return scriptClass != nullptr ? services.GetClassName(scriptClass) : std::string();
}
