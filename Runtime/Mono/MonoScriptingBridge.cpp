/*
 * Connects the engine's object model, fonts, GUI, audio and message sending to the Mono runtime.
 * Native code calls the bridge through its ScriptingBridge interface, and the methods translate to
 * Mono's GC handles, domains and invocations. Calls into managed code look up their method in the
 * script manager's common classes, do nothing when it is missing, and log a raised exception.
 * Installation registers the bridge first and then the hooks; removal goes through them in
 * reverse.
 */
#include "Runtime/Mono/MonoScriptingBridge.h"

#include "Runtime/Mono/SendMessageToScripts.h"
#include "Runtime/BaseClasses/ScriptingBridge.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/IMGUI/GUIEventManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/AudioScriptCallbacks.h"
#include "Runtime/Mono/ScriptingThreadAttach.h"
#include "Runtime/Mono/ScriptingWrapper.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/object.h>

namespace
{
class MonoScriptingBridge final : public ScriptingBridge
{
public:
    // The 1 pins the object, so its address stays fixed while the handle exists. Null gives handle
    // 0, which the free and target calls below treat as "no handle".
    uint32_t GCHandleNewPinned(ScriptingObjectPtr object) override { return object != nullptr ? mono_gchandle_new(object, 1) : 0; }
    // The 1 tracks resurrection: the handle still finds its target after the finalizer has been
    // queued, until the object's memory is reclaimed.
    uint32_t GCHandleNewWeak(ScriptingObjectPtr object) override { return object != nullptr ? mono_gchandle_new_weakref(object, 1) : 0; }
    void GCHandleFree(uint32_t handle) override
    {
        if (handle != 0)
            mono_gchandle_free(handle);
    }
    // A weak handle whose object has been collected also gives null, so callers must expect null
    // even for a nonzero handle.
    ScriptingObjectPtr GCHandleGetTarget(uint32_t handle) override { return handle != 0 ? mono_gchandle_get_target(handle) : nullptr; }
    void SetCachedNativePointer(ScriptingObjectPtr object, Object* native) override { SetCachedPtrOfScriptingWrapper(object, native); }
    int32_t GetScriptInstanceID(Object& scriptComponent) override
    {
        MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(&scriptComponent);
        return behaviour != nullptr ? behaviour->GetScriptInstanceID() : 0;
    }
    size_t GetObjectSize(ScriptingObjectPtr object) override { return object != nullptr ? mono_object_get_size(object) : 0; }
    int32_t GetScriptExecutionOrder(Object& script) override
    {
        MonoScript* each = dynamic_cast<MonoScript*>(&script);
        return each != nullptr ? each->GetExecutionOrder() : 0;
    }
    void* GetCurrentDomain() override { return mono_domain_get(); }
    // The domain comes from GetCurrentDomain, called on a thread that is already attached, since a
    // new thread has no current domain of its own. A null domain leaves the thread unattached.
    void AttachCurrentThread(void* domain) override
    {
        if (domain != nullptr)
            AttachCurrentThreadToScripting(static_cast<MonoDomain*>(domain));
    }
    void DetachCurrentThread() override { DetachCurrentThreadFromScripting(); }
    void SendMouseEvents(int mouseUsed, int second) override
    {
        MonoManager* manager = GetMonoManagerPtr();
        MonoMethod* method = manager != nullptr ? manager->GetCommonClasses().sendMouseEventsDoSendMouseEvents : nullptr;
        if (method == nullptr)
            return;
        // Both parameters are value types, so Mono wants the addresses of the values; the locals
        // outlive the call.
        void* arguments[] = { &mouseUsed, &second };
        MonoObject* exception = nullptr;
        // The null target marks a static method. Passing &exception makes Mono hand a managed
        // exception back here instead of letting it unwind through native frames.
        mono_runtime_invoke(method, nullptr, arguments, &exception);
        if (exception != nullptr)
            LogScriptException(reinterpret_cast<MonoException*>(exception), 0, nullptr);
    }
};

MonoScriptingBridge g_Bridge;

// A font's texture was rebuilt: its managed wrapper's InvokeFontTextureRebuildCallback_Internal
// calls the script's callback. A font without a wrapper has no callback; an exception the
// callback raises is logged with the font as context.
void InvokeFontTextureRebuildCallbackInScripts(Font& font)
{
    if (font.GetScriptHandle() == 0)
        return;
    MonoManager* manager = GetMonoManagerPtr();
    MonoMethod* method = manager != nullptr ? manager->GetCommonClasses().fontInvokeFontTextureRebuildCallback_Internal : nullptr;
    // A missing manager or method leaves the wrapper null as well, so the single test below covers
    // these cases and a font without a wrapper.
    MonoObject* wrapper = method != nullptr ? GetScriptingWrapper(&font) : nullptr;
    if (wrapper == nullptr)
        return;
    MonoObject* exception = nullptr;
    mono_runtime_invoke(method, wrapper, nullptr, &exception);
    if (exception != nullptr)
        LogScriptException(reinterpret_cast<MonoException*>(exception), font.GetInstanceID(), nullptr);
}

void SetFontRebuildScriptCallback(void (*callback)(Font& font))
{
    // The hooks are replaced as a whole, so the current set is read first and one entry changed;
    // writing a fresh struct would drop the others. A null callback removes just this one.
    Font::TextureRebuildHooks hooks = Font::GetTextureRebuildHooks();
    hooks.invokeRebuildCallback = callback;
    Font::SetTextureRebuildHooks(hooks);
}
}

void InstallMonoScriptingBridge()
{
    SetScriptingBridge(&g_Bridge);
    InstallSendMessageToScripts(true);
    InstallMonoGUIScriptCallbacks();
    SetFontRebuildScriptCallback(&InvokeFontTextureRebuildCallbackInScripts);
    InstallAudioScriptCallbacks();
}

void RemoveMonoScriptingBridge()
{
    // The exact reverse of the install order, so the bridge stays registered for as long as one of
    // the hooks that may rely on it.
    RemoveAudioScriptCallbacks();
    SetFontRebuildScriptCallback(nullptr);
    SetGUIScriptCallbacks(nullptr);
    InstallSendMessageToScripts(false);
    SetScriptingBridge(nullptr);
}
