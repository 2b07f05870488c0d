#pragma once
// Managed wrappers of engine objects. Every managed class derived from MirelEngine.Object keeps
// the engine object's instance ID (m_InstanceID) and the cached native pointer (m_CachedPtr);
// their offsets come from the runtime. A wrapper is made lazily on first request and cached on
// the engine object (held there by a pinned GC handle).
#include "Runtime/Mono/ScriptingTypes.h"

#include <atomic>
#include <cstdint>
#include <cstring>

class Object;

// Instance ID stored in the wrapper; 0 for null (or before the engine module is loaded).
int ScriptingWrapperInstanceID(MonoObject* wrapper);
// Cached native pointer of a live wrapper (no null check).
Object* GetCachedPtrFromScriptingWrapper(MonoObject* wrapper);

// The byte offset of m_CachedPtr in wrappers of the current engine module, or -1 while it is
// not known. Every read of the layout stores it; a new script manager or a rebuilt class table
// clears it (InvalidateScriptingWrapperLayout), so it never names another module's layout.
extern std::atomic<int> g_ScriptingWrapperCachedPtrOffset;
void InvalidateScriptingWrapperLayout();

// GetCachedPtrFromScriptingWrapper inline, for the calls scripts make most: null when the
// offset is not known yet (the caller then takes the full path, which learns it).
inline Object* GetCachedPtrFromScriptingWrapperFast(MonoObject* wrapper)
{
    const int offset = g_ScriptingWrapperCachedPtrOffset.load(std::memory_order_relaxed);
    if (offset < 0)
        return nullptr;
    Object* object = nullptr;
    std::memcpy(&object, reinterpret_cast<const char*>(wrapper) + offset, sizeof(object));
    return object;
}
// Writes the cached native pointer (null clears it).
void SetCachedPtrOfScriptingWrapper(MonoObject* wrapper, Object* object);
// Writes the instance ID field (0 marks the wrapper unbound).
void SetInstanceIDOfScriptingWrapper(MonoObject* wrapper, int32_t instanceID);

// The engine object of a wrapper: the cached pointer, else the live object of its instance ID,
// else the object loaded through the persistent manager; null when there is none. Caches
// nothing.
Object* ScriptingWrapperToObject(MonoObject* wrapper);

// The wrapper of an engine object: the cached one, else a new managed object of the class
// registered for the object's class ID (no constructor runs), bound to it. Null for null, for a
// script component (its managed object is its script instance) and for a class without managed
// counterpart.
MonoObject* GetScriptingWrapper(Object* object);
MonoObject* GetScriptingWrapperThunk(Object* object);

// Binds `wrapper` to `object` under the object-creation lock. When the object already has a
// wrapper, that one is returned and `wrapper` stays unbound (instance ID 0).
MonoObject* AttachScriptingWrapper(MonoObject* wrapper, Object* object);

// The wrapper of the object with this instance ID (live, else loaded); null when none.
MonoObject* GetScriptingWrapperForInstanceID(int32_t instanceID);
// With `threaded`: usable off the main thread (locked lookup, the persistent manager's load).
MonoObject* GetScriptingWrapperForInstanceIDThreaded(int32_t instanceID, bool threaded);

// A managed object that mirrors a native record without instance ID. The record keeps a weak
// GC handle to it in *handleSlot; the object's first field holds the record's address. Returns
// the live object of the handle, else a new object of `klass` (a dead handle is freed first).
// Null for a null record.
MonoObject* GetOrCreateTrackedScriptingObject(void* record, ScriptingGCHandle* handleSlot, MonoClass* klass);

// Engine-object equality as scripts see it: a wrapper without a live engine object counts as
// null; two live sides are equal when their instance IDs are.
bool CompareBaseObjectsInternal(MonoObject* left, MonoObject* right);
