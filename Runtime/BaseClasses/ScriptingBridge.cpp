/*
 * Holds the current scripting bridge and forwards the free handle functions to it. The pointer
 * starts at the null bridge and SetScriptingBridge turns null back into it, so callers need no
 * null check. A handle goes to whichever bridge is current at the call, not to the one that made
 * it.
 */
#include "Runtime/BaseClasses/ScriptingBridge.h"

namespace
{
    class NullScriptingBridge final : public ScriptingBridge
    {
    public:
        uint32_t GCHandleNewPinned(ScriptingObjectPtr) override { return 0; }
        uint32_t GCHandleNewWeak(ScriptingObjectPtr) override { return 0; }
        void GCHandleFree(uint32_t) override {}
        ScriptingObjectPtr GCHandleGetTarget(uint32_t) override { return nullptr; }
        void SetCachedNativePointer(ScriptingObjectPtr, Object*) override {}
        int32_t GetScriptInstanceID(Object&) override { return 0; }
        int32_t GetScriptExecutionOrder(Object&) override { return 0; }
    };

    constinit NullScriptingBridge s_NullBridge;
    // constinit requires constant initialisation, so the pointer is already valid when dynamic
    // initialisers of other statics run.
    constinit ScriptingBridge* s_Bridge = &s_NullBridge;
}

ScriptingBridge& GetScriptingBridge()
{
    return *s_Bridge;
}

void SetScriptingBridge(ScriptingBridge* bridge)
{
    s_Bridge = bridge != nullptr ? bridge : &s_NullBridge;
}

uint32_t ScriptingGCHandleNewPinned(ScriptingObjectPtr object)
{
    return s_Bridge->GCHandleNewPinned(object);
}

uint32_t ScriptingGCHandleNewWeak(ScriptingObjectPtr object)
{
    return s_Bridge->GCHandleNewWeak(object);
}

void ScriptingGCHandleFree(uint32_t handle)
{
    s_Bridge->GCHandleFree(handle);
}

ScriptingObjectPtr ScriptingGCHandleGetTarget(uint32_t handle)
{
    return s_Bridge->GCHandleGetTarget(handle);
}
