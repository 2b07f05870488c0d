/*
 * Binds native objects to their managed wrappers by copying an instance ID and a native pointer
 * into two wrapper fields at offsets asked from the runtime. From native to managed,
 * GetScriptingWrapper reuses the object's cached wrapper or makes one and has
 * AttachScriptingWrapper bind it. The way back, ScriptingWrapperToObject, tries the pointer, then
 * the ID, then loading. GetWrapperLayout underlies the access to both fields, so without a manager
 * reads give 0 or null and writes do nothing. Native records passed as bare pointers get their
 * managed objects through a weak GC handle instead.
 */
#include "Runtime/Mono/ScriptingWrapper.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ScriptingBridge.h"
#include "Runtime/Mono/MonoManager.h"

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <cstring>
#include <vector>

std::atomic<int> g_ScriptingWrapperCachedPtrOffset{-1};

// Resets the published offset alone; GetWrapperLayout keeps its own copy and publishes it again at
// its next call.
void InvalidateScriptingWrapperLayout()
{
    g_ScriptingWrapperCachedPtrOffset.store(-1, std::memory_order_relaxed);
}

namespace
{
// Offsets (header included) of MirelEngine.Object's two fields, read from the runtime for the
// engine module's class; recomputed when the module's class changes (a new manager).
struct WrapperLayout
{
    MonoClass* objectClass = nullptr;
    int instanceIDOffset = -1;
    int cachedPtrOffset = -1;
};

const WrapperLayout& GetWrapperLayout()
{
    static WrapperLayout layout;
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* objectClass = manager != nullptr ? manager->GetCommonClasses().engineObject : nullptr;
    if (objectClass != layout.objectClass)
    {
        // Cleared first, so a field missing from the new class cannot keep the old class's offset.
        layout = WrapperLayout();
        layout.objectClass = objectClass;
        if (objectClass != nullptr)
        {
            MonoClassField* instanceID = mono_class_get_field_from_name(objectClass, "m_InstanceID");
            MonoClassField* cachedPtr = mono_class_get_field_from_name(objectClass, "m_CachedPtr");
            layout.instanceIDOffset = instanceID != nullptr ? static_cast<int>(mono_field_get_offset(instanceID)) : -1;
            layout.cachedPtrOffset = cachedPtr != nullptr ? static_cast<int>(mono_field_get_offset(cachedPtr)) : -1;
        }
    }
    // Stored on each call, not just after a class change, so the offset returns after
    // InvalidateScriptingWrapperLayout even when the class is the same.
    g_ScriptingWrapperCachedPtrOffset.store(layout.cachedPtrOffset, std::memory_order_relaxed);
    return layout;
}

void WriteInstanceID(MonoObject* wrapper, int32_t instanceID)
{
    const WrapperLayout& layout = GetWrapperLayout();
    if (layout.instanceIDOffset >= 0)
        std::memcpy(reinterpret_cast<char*>(wrapper) + layout.instanceIDOffset, &instanceID, sizeof(instanceID));
}

// The first instance field of a class (the record pointer of a tracked object).
// The offset of the object's first instance field: that of its most basic class with one (a
// class may inherit the field from its base, as the native-pointer handles do).
int FirstFieldOffset(MonoClass* klass)
{
    std::vector<MonoClass*> chain;
    for (MonoClass* each = klass; each != nullptr; each = mono_class_get_parent(each))
        chain.push_back(each);
    // The chain runs from the class to its root, so it is walked backwards. For Derived : Base :
    // System.Object, System.Object has no instance field, then Base is asked before Derived; on a
    // 64-bit runtime with a two-pointer object header, a first pointer field in Base gives 16.
    for (auto each = chain.rbegin(); each != chain.rend(); ++each)
    {
        void* iterator = nullptr;
        while (MonoClassField* field = mono_class_get_fields(*each, &iterator))
        {
            if ((mono_field_get_flags(field) & 0x0010) == 0)   // not static (FIELD_ATTRIBUTE_STATIC)
                return static_cast<int>(mono_field_get_offset(field));
        }
    }
    return -1;
}
}

int ScriptingWrapperInstanceID(MonoObject* wrapper)
{
    if (wrapper == nullptr)
        return 0;
    const WrapperLayout& layout = GetWrapperLayout();
    if (layout.instanceIDOffset < 0)
        return 0;
    int32_t instanceID = 0;
    std::memcpy(&instanceID, reinterpret_cast<const char*>(wrapper) + layout.instanceIDOffset, sizeof(instanceID));
    return instanceID;
}

Object* GetCachedPtrFromScriptingWrapper(MonoObject* wrapper)
{
    const WrapperLayout& layout = GetWrapperLayout();
    if (layout.cachedPtrOffset < 0)
        return nullptr;
    Object* object = nullptr;
    std::memcpy(&object, reinterpret_cast<const char*>(wrapper) + layout.cachedPtrOffset, sizeof(object));
    return object;
}

// A null object clears the pointer, after which ScriptingWrapperToObject goes by the instance ID.
void SetCachedPtrOfScriptingWrapper(MonoObject* wrapper, Object* object)
{
    const WrapperLayout& layout = GetWrapperLayout();
    if (wrapper != nullptr && layout.cachedPtrOffset >= 0)
        std::memcpy(reinterpret_cast<char*>(wrapper) + layout.cachedPtrOffset, &object, sizeof(object));
}

void SetInstanceIDOfScriptingWrapper(MonoObject* wrapper, int32_t instanceID)
{
    if (wrapper != nullptr)
        WriteInstanceID(wrapper, instanceID);
}

Object* ScriptingWrapperToObject(MonoObject* wrapper)
{
    if (wrapper == nullptr)
        return nullptr;
    // Returned without a check that the object still lives, so the pointer has to be cleared
    // before the object is freed.
    if (Object* cached = GetCachedPtrFromScriptingWrapper(wrapper))
        return cached;
    const int32_t instanceID = ScriptingWrapperInstanceID(wrapper);
    if (instanceID == 0)
        return nullptr;
    if (Object* live = Object::FindByInstanceID(instanceID))
        return live;
    return LoadObjectForInstanceID(instanceID);
}

MonoObject* GetScriptingWrapper(Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (MonoObject* cached = object->GetCachedScriptingObject())
        return cached;
    // A script component's managed object is its script instance, made by the component itself.
    if (object->GetClassID() == ClassID(MonoBehaviour))
        return nullptr;
    MonoManager* manager = GetMonoManagerPtr();
    MonoVTable* vtable = manager != nullptr ? manager->GetClassVTable(object->GetClassID()) : nullptr;
    if (vtable == nullptr)
        return nullptr;
    MonoObject* wrapper = mono_object_new_specific(vtable);
    if (wrapper == nullptr)
        return nullptr;
    return AttachScriptingWrapper(wrapper, object);
}

MonoObject* GetScriptingWrapperThunk(Object* object)
{
    return GetScriptingWrapper(object);
}

MonoObject* AttachScriptingWrapper(MonoObject* wrapper, Object* object)
{
    // Test and binding happen under one lock, so an object gets a single wrapper. A wrapper that
    // comes too late is left unbound and the existing one is returned.
    ObjectCreationLock creation;
    MonoObject* result = object->GetCachedScriptingObject();
    if (result == nullptr)
    {
        // Both fields are written before SetScriptObject, so the object never refers to an
        // unfilled wrapper.
        WriteInstanceID(wrapper, object->GetInstanceID());
        SetCachedPtrOfScriptingWrapper(wrapper, object);
        object->SetScriptObject(wrapper);
        result = wrapper;
    }
    return result;
}

MonoObject* GetScriptingWrapperForInstanceID(int32_t instanceID)
{
    Object* object = Object::FindByInstanceID(instanceID);
    if (object == nullptr)
        object = LoadObjectForInstanceID(instanceID);
    return GetScriptingWrapper(object);
}

MonoObject* GetScriptingWrapperForInstanceIDThreaded(int32_t instanceID, bool threaded)
{
    if (!threaded)
        return GetScriptingWrapperForInstanceID(instanceID);
    if (instanceID == 0)
        return nullptr;
    return GetScriptingWrapper(InstanceIDToObjectThreadSafe(instanceID));
}

MonoObject* GetOrCreateTrackedScriptingObject(void* record, ScriptingGCHandle* handleSlot, MonoClass* klass)
{
    if (record == nullptr || handleSlot == nullptr)
        return nullptr;
    if (*handleSlot != 0)
    {
        if (MonoObject* live = ScriptingGCHandleGetTarget(*handleSlot))
            return live;
        // The weak handle does not keep its target alive, but it stays allocated after the target
        // is collected, so it is freed before the slot is reused.
        ScriptingGCHandleFree(*handleSlot);
        *handleSlot = 0;
    }
    const int recordOffset = klass != nullptr ? FirstFieldOffset(klass) : -1;
    MonoObject* object = klass != nullptr ? mono_object_new(mono_domain_get(), klass) : nullptr;
    if (object == nullptr)
        return nullptr;
    *handleSlot = ScriptingGCHandleNewWeak(object);
    // A class without an instance field still gets an object, just without the record pointer.
    if (recordOffset >= 0)
        std::memcpy(reinterpret_cast<char*>(object) + recordOffset, &record, sizeof(record));
    return object;
}

bool CompareBaseObjectsInternal(MonoObject* left, MonoObject* right)
{
    Object* leftObject = ScriptingWrapperToObject(left);
    Object* rightObject = ScriptingWrapperToObject(right);
    // A wrapper whose object can be neither found nor loaded counts as null: it equals null or
    // another such wrapper and differs from a live one.
    if (leftObject == nullptr || rightObject == nullptr)
        return leftObject == nullptr && rightObject == nullptr;
    // IDs decide, not managed references: two separate wrappers that both hold 42 are equal.
    return ScriptingWrapperInstanceID(left) == ScriptingWrapperInstanceID(right);
}
