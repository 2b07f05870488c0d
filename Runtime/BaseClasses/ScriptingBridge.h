#pragma once
// What the object model needs of the scripting runtime bridge, behind one narrow interface.
//
// The real bridge (managed runtime hosting, script components) sits far above this area and
// installs itself with SetScriptingBridge when the runtime starts. Until then, and whenever it
// is removed, a null bridge answers: no handles, no targets, no scripts, execution order 0.
// Tests install a fake of their own. Main thread only, like everything that touches managed
// objects.
#include <cstddef>
#include <cstdint>

class Object;

// A managed object. Never kept past the call that received it unless a GC handle holds it.
typedef struct _MonoObject MonoObject;
typedef MonoObject* ScriptingObjectPtr;

class ScriptingBridge
{
public:
    virtual ~ScriptingBridge() = default;

    // A pinned strong GC handle for a managed object.
    virtual uint32_t GCHandleNewPinned(ScriptingObjectPtr object) = 0;
    // A weak GC handle that tracks resurrection.
    virtual uint32_t GCHandleNewWeak(ScriptingObjectPtr object) = 0;
    virtual void GCHandleFree(uint32_t handle) = 0;
    // The handle's managed object, or null when it was collected.
    virtual ScriptingObjectPtr GCHandleGetTarget(uint32_t handle) = 0;

    // Writes the managed engine object's cached native-object pointer field.
    virtual void SetCachedNativePointer(ScriptingObjectPtr object, Object* native) = 0;

    // The script asset reference (m_Script) of a script component, as an instance ID; 0 when
    // it has none.
    virtual int32_t GetScriptInstanceID(Object& scriptComponent) = 0;
    // The execution order (m_ExecutionOrder) of a script asset.
    virtual int32_t GetScriptExecutionOrder(Object& script) = 0;
    // The bytes a managed object takes, its header included (0 without a runtime): the range
    // that addresses inside the object may fall in.
    virtual size_t GetObjectSize(ScriptingObjectPtr /*object*/) { return 0; }

    // Engine threads that may run managed code (the loading thread). The domain is taken on the
    // main thread; the thread attaches itself to it for its whole life and detaches before it
    // ends. Without a runtime: no domain, and attaching does nothing. Callable from any thread.
    virtual void* GetCurrentDomain() { return nullptr; }
    virtual void AttachCurrentThread(void* /*domain*/) {}
    virtual void DetachCurrentThread() {}
    // The managed mouse-event dispatcher of the engine API (SendMouseEvents.DoSendMouseEvents)
    // with its two integer arguments; a managed exception is logged and dropped. Without a
    // runtime: nothing.
    virtual void SendMouseEvents(int /*mouseUsed*/, int /*second*/) {}
};

// The installed bridge, or the null bridge.
ScriptingBridge& GetScriptingBridge();
// Installs a bridge; null puts the null bridge back. Not owned.
void SetScriptingBridge(ScriptingBridge* bridge);

uint32_t ScriptingGCHandleNewPinned(ScriptingObjectPtr object);
uint32_t ScriptingGCHandleNewWeak(ScriptingObjectPtr object);
void ScriptingGCHandleFree(uint32_t handle);
ScriptingObjectPtr ScriptingGCHandleGetTarget(uint32_t handle);
