#include "Runtime/Mono/MonoScriptComponentServices.h"

#include "Runtime/Misc/StandIn/ScriptComponentServices.h"

#include <mono/metadata/mono-gc.h>

namespace
{
class MonoScriptComponentServices final : public NullScriptComponentServices
{
public:
    // Every generation: wrappers held only by weak handles are collected now.
    void CollectGarbage() override { mono_gc_collect(mono_gc_max_generation()); }
};

MonoScriptComponentServices g_Services;
}

void InstallMonoScriptComponentServices()
{
    SetScriptComponentServices(&g_Services);
}

void RemoveMonoScriptComponentServices()
{
    if (&GetScriptComponentServices() == &g_Services)
        SetScriptComponentServices(nullptr);
}
