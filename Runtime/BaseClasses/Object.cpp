/*
 * Gives engine objects their identity and lifetime through a map from instance ID to object, a
 * falling counter for run-time IDs and one recursive lock that guards both. CreateObjectOfClass
 * runs the registered factory, stores the ID and, depending on the mode, enters the object in the
 * map; the destructor takes it out again. Dereferences try the map first and turn to the
 * persistent manager on a miss. InitializeAllClasses must come before any registration, since
 * without the map registering does nothing and lookups give null.
 */
#include "Runtime/BaseClasses/Object.h"

#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/PersistentManagerInterface.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ThreadIdentity.h"
#include "Runtime/Utilities/Logging/Logging.h"
#include "Runtime/Utilities/StringFunctions.h"

#include <algorithm>
#include <atomic>
#include <cassert>

namespace
{
    // Guards s_IDToPointer, s_InstanceIDCounter and object construction and destruction that
    // may race with the loading thread. Function-local so that objects made during static
    // initialisation find it constructed.
    Mutex& CreationMutex()
    {
        static Mutex mutex;
        return mutex;
    }

    // May be nested: code that already holds the lock through LockObjectCreation can still call
    // functions that take it here, because the mutex is recursive.
    struct CreationLock
    {
        CreationLock() { CreationMutex().Lock(); }
        ~CreationLock() { CreationMutex().Unlock(); }
    };

    int32_t s_InstanceIDCounter = -10;        // the last run-time ID handed out
    std::atomic<bool> s_DisableImmediateDestruction { false };
    PersistentManagerInterface* s_PersistentManager = nullptr;

    // Caller holds the creation lock (or is the main thread before other threads exist).
    void AssignNewInstanceIDNoLock(Object* object)
    {
        // Steps before use, so a counter of -10 gives -12 and one of -10000 gives -10002. The step
        // of 2 keeps the IDs even, and starting below -2 keeps them clear of the map's reserved
        // keys.
        s_InstanceIDCounter -= 2;
        object->SetInstanceID(s_InstanceIDCounter);
        Object::RegisterInstanceID(object);
    }
}

InstanceIDMap* Object::s_IDToPointer = nullptr;

// ---------------------------------------------------------------------------------------------
// Test access to the run-time counter (declared in tests only).
namespace ObjectInternal
{
    int32_t GetInstanceIDCounter() { return s_InstanceIDCounter; }
    void SetInstanceIDCounter(int32_t value) { s_InstanceIDCounter = value; }
}

PersistentManagerInterface* GetPersistentManagerInterface()
{
    return s_PersistentManager;
}

void SetPersistentManagerInterface(PersistentManagerInterface* manager)
{
    // Only the pointer is kept; nothing here deletes the manager. While it is null, stored objects
    // cannot be loaded and a map miss reads as null.
    s_PersistentManager = manager;
}

// ---------------------------------------------------------------------------------------------
// Object

Object::Object(MemLabelId label)
    : m_InstanceID(0)
    , m_ObjectFlags(0)
    , m_MemLabel(label)
    , m_HideAndTemporaryFlags(0)
    , m_ScriptHandle(0)
    , m_ScriptObject(nullptr)
{
}

Object::~Object()
{
    // Only while the entry is ours: an object that shares the ID of a registered one (its
    // registration was refused) must not take the other's entry with it.
    if (s_IDToPointer != nullptr && m_InstanceID != 0)
        s_IDToPointer->EraseIfMapsTo(m_InstanceID, this);

    // The two script fields have three states: both set is a strong binding, a handle without an
    // object is a weak one, and neither means unbound. Each needs its own release, as
    // SetScriptObject(nullptr) does not touch a weak handle.
    if (m_ScriptObject != nullptr)
        SetScriptObject(nullptr);
    else if (m_ScriptHandle != 0)
    {
        // A weak handle left by MakeScriptHandleWeak.
        ScriptingGCHandleFree(m_ScriptHandle);
        m_ScriptHandle = 0;
    }
    m_InstanceID = 0;
}

void Object::SetHideFlags(int flags)
{
    // Keeps the marking bits: with a word of 0x125 and flags of 0x1A, the result is 0x120 | 0xA =
    // 0x12A, and the temporary flags still read 0x12.
    m_HideAndTemporaryFlags = (m_HideAndTemporaryFlags & ~uint32_t(kHideFlagsMask)) | (static_cast<uint32_t>(flags) & kHideFlagsMask);
}

const std::string& Object::GetClassName() const
{
    return ClassIDToString(GetClassID());
}

void Object::SetScriptObject(ScriptingObjectPtr object)
{
    if (object != nullptr)
    {
        // A handle held from an earlier binding would never be freed otherwise.
        if (m_ScriptHandle != 0)
            ScriptingGCHandleFree(m_ScriptHandle);
        m_ScriptHandle = ScriptingGCHandleNewPinned(object);
        m_ScriptObject = object;
        return;
    }

    // A weak handle also ends here, since its object pointer is null; it stays in place for its
    // holder to free or replace.
    if (m_ScriptObject == nullptr)
        return;
    // Cut the managed side off first, while the object is still bound, so that it no longer points
    // at a native object that may be about to go.
    GetScriptingBridge().SetCachedNativePointer(m_ScriptObject, nullptr);
    if (m_ScriptHandle != 0)
        ScriptingGCHandleFree(m_ScriptHandle);
    m_ScriptHandle = 0;
    m_ScriptObject = nullptr;
}

void Object::MakeScriptHandleWeak()
{
    if (m_ScriptHandle == 0)
        return;
    ScriptingObjectPtr target = ScriptingGCHandleGetTarget(m_ScriptHandle);
    // The weak handle is made before the strong one is freed, because the strong one is what keeps
    // the target alive until then.
    const uint32_t weak = ScriptingGCHandleNewWeak(target);
    if (m_ScriptObject != nullptr)
        SetScriptObject(nullptr);
    else
        ScriptingGCHandleFree(m_ScriptHandle);   // already weak: replace, do not leak
    // Stored last: SetScriptObject(nullptr) above sets the field to 0 and would wipe out the new
    // handle.
    m_ScriptHandle = weak;
}

bool Object::MakeScriptHandleStrong()
{
    if (m_ScriptHandle == 0)
        return false;
    ScriptingObjectPtr target = ScriptingGCHandleGetTarget(m_ScriptHandle);
    ScriptingGCHandleFree(m_ScriptHandle);
    // Zeroed before rebinding, or SetScriptObject would free the same handle a second time. If the
    // target is gone, the object is left without a handle and later calls return false at once.
    m_ScriptHandle = 0;
    if (target == nullptr)
        return false;
    SetScriptObject(target);
    return true;
}

void Object::AssignNewInstanceID(Object* object)
{
    CreationLock lock;
    AssignNewInstanceIDNoLock(object);
}

void Object::RegisterInstanceID(Object* object)
{
    if (object == nullptr || s_IDToPointer == nullptr)
        return;
    const int32_t instanceID = object->GetInstanceID();
    // 0 means "no object" and -1/-2 are the map's own keys: registering them is a caller's bug.
    assert(instanceID != 0 && !InstanceIDMap::IsReservedKey(instanceID));
    if (instanceID == 0)
        return;
    s_IDToPointer->Insert(instanceID, object);
}

void Object::RegisterInstanceIDLocked(Object* object)
{
    CreationLock lock;
    RegisterInstanceID(object);
}

Object* Object::FindByInstanceIDLocked(int32_t instanceID)
{
    CreationLock lock;
    return FindByInstanceID(instanceID);
}

void Object::InitializeInstanceIDCounter()
{
    CreationLock lock;
    // The counter is only ever lowered here, so IDs already handed out are not issued again: -10
    // becomes -10000, while -10050 stays.
    if (s_InstanceIDCounter >= -9999)
        s_InstanceIDCounter = -10000;
}

const InstanceIDMap* Object::GetInstanceIDMap()
{
    return s_IDToPointer;
}

namespace
{
    // Appends what `select` makes of every registered object derived from classID, optionally
    // sorted by instance ID; returns how many there are.
    template<class T, class Select, class InstanceIDOf>
    int CollectDerived(const InstanceIDMap* map, int classID, dynamic_array<T>* out, bool sorted, Select select, InstanceIDOf idOf)
    {
        if (map == nullptr)
            return 0;
        // Remembers where the new entries begin, as an index because push_back may move the
        // storage. With 3 items already in the list, only those from index 3 on are sorted, and
        // the returned count leaves the old ones out.
        const size_t first = out != nullptr ? out->size() : 0;
        int count = 0;
        // Walks the map without locking, so a caller off the main thread must hold the creation
        // lock throughout.
        for (const auto& [instanceID, object] : *map)
        {
            if (object == nullptr || !object->IsDerivedFrom(classID))
                continue;
            ++count;
            if (out != nullptr)
                out->push_back(select(instanceID, object));
        }
        if (out != nullptr && sorted && count != 0)
            std::sort(out->begin() + first, out->end(), [&](const T& a, const T& b) { return idOf(a) < idOf(b); });
        return count;
    }
}

int Object::FindAllDerivedObjects(int classID, dynamic_array<Object*>* out, bool sorted)
{
    return CollectDerived(s_IDToPointer, classID, out, sorted, [](int32_t, Object* object) { return object; },
                          [](Object* object) { return object->GetInstanceID(); });
}

int Object::FindAllDerivedObjectIDs(int classID, dynamic_array<int32_t>* out, bool sorted)
{
    return CollectDerived(s_IDToPointer, classID, out, sorted, [](int32_t instanceID, Object*) { return instanceID; },
                          [](int32_t instanceID) { return instanceID; });
}

bool Object::InitializeAllClasses()
{
    // A repeated call keeps the existing map and its entries. The memory comes from kMemSTL, so
    // DeleteInstanceIDMap runs the destructor by hand and frees on that label.
    if (s_IDToPointer == nullptr)
        s_IDToPointer = new (MIREL_MALLOC(kMemSTL, sizeof(InstanceIDMap))) InstanceIDMap();
    return GetClassRegistry().InitializeClasses();
}

const ClassInfo* Object::RegisterClassInfo(int classID, int baseClassID, const char* name, size_t size,
                                           ObjectFactoryFunction* factory, bool isAbstract)
{
    return GetClassRegistry().RegisterClassInfo(classID, baseClassID, name, size, factory, isAbstract);
}

const ClassInfo* Object::GetClassInfo(int classID)
{
    return GetClassRegistry().GetClassInfo(classID);
}

int Object::GetSuperClassID(int classID)
{
    return GetClassRegistry().GetSuperClassID(classID);
}

void Object::FindAllDerivedClasses(int baseClassID, dynamic_array<int>& out, bool onlyNonAbstract)
{
    GetClassRegistry().FindAllDerivedClasses(baseClassID, out, onlyNonAbstract);
}

void Object::RegisterClass()
{
    RegisterClassInfo(ClassID(Object), -1, "Object", sizeof(Object), nullptr, true);
}

// ---------------------------------------------------------------------------------------------
// Creation and destruction

Object* ProduceNothing(MemLabelId, ObjectCreationMode)
{
    return nullptr;
}

Object* CreateObjectOfClass(int classID, int32_t instanceID, MemLabelId label, ObjectCreationMode mode)
{
    const ClassInfo* info = Object::GetClassInfo(classID);
    if (info == nullptr || info->factory == nullptr)
        return nullptr;
    Object* object = info->factory(label, mode);
    if (object == nullptr)
        return nullptr;

    if (instanceID != 0)
    {
        // The ID must be set before registering, which reads the key from the object. With ID 0
        // the object is registered in every mode, including kCreateObjectFromNonMainThread.
        object->SetInstanceID(instanceID);
        if (mode == kCreateObjectDefaultNoLock)
            Object::RegisterInstanceID(object);
        else if (mode == kCreateObjectDefault)
            Object::RegisterInstanceIDLocked(object);
        // kCreateObjectFromNonMainThread: the persistent manager registers it at integration.
    }
    else if (mode == kCreateObjectDefaultNoLock)
        AssignNewInstanceIDNoLock(object);
    else
        Object::AssignNewInstanceID(object);
    return object;
}

void DeleteObjectWithLabel(Object* object)
{
    if (object == nullptr)
        return;
    // Copied out first, because the object's fields must not be read once its destructor has run.
    const MemLabelId label = object->GetMemoryLabel();
    object->~Object();
    FreeWithLabel(object, label);
}

void DeleteObjectImmediate(Object* object)
{
    if (object == nullptr)
        return;
    // Runs before the creation lock is taken, which keeps the lock order, and before the
    // destructor sets the ID to 0.
    if (object->IsPersistent() && s_PersistentManager != nullptr)
        s_PersistentManager->MakeObjectUnpersistent(object->GetInstanceID(), 0);
    CreationLock lock;
    DeleteObjectWithLabel(object);
}

Object* LoadObjectForInstanceID(int32_t instanceID)
{
    // Run-time objects (and "no object") cannot be loaded.
    if (instanceID <= 0 || s_PersistentManager == nullptr)
        return nullptr;
    return s_PersistentManager->ReadObjectOnMainThread(instanceID);
}

Object* CheckedObjectCast(Object* object, int classID, int32_t contextInstanceID)
{
    if (object == nullptr || object->IsDerivedFrom(classID))
        return object;
    const int32_t instanceID = object->GetInstanceID();
    ErrorStringObject(FormatString("The object %d is of class %s (%d) where class %s (%d) is expected: refused, the reference to it reads as null.",
                                   int(instanceID), object->GetClassName().c_str(), object->GetClassID(), ClassIDToString(classID).c_str(), classID),
                      contextInstanceID != 0 ? contextInstanceID : instanceID);
    return nullptr;
}

Object* InstanceIDToObjectThreadSafe(int32_t instanceID)
{
    if (ThreadIdentity::IsMainThread())
        return InstanceIDToObject(instanceID);
    if (instanceID == 0)
        return nullptr;
    // The lock is released again before the load below, so the manager is not entered with the
    // creation lock taken here.
    Object* object = Object::FindByInstanceIDLocked(instanceID);
    if (object != nullptr)
        return object;
    return s_PersistentManager != nullptr ? s_PersistentManager->LoadObject(instanceID) : nullptr;
}

void ClearLoadedInstanceIDs(int32_t* instanceIDs, int count)
{
    // Works in place and keeps count and order: {4, 6, 8} with 6 loaded becomes {4, 0, 8}, so
    // readers must skip zeros. Lookups are unlocked.
    for (int i = 0; i < count; ++i)
        if (Object::FindByInstanceID(instanceIDs[i]) != nullptr)
            instanceIDs[i] = 0;
}

void CleanupAllClasses()
{
    // The callbacks run while the map still exists, so they can look objects up.
    GetClassRegistry().CallCleanupClassCallbacks();
    CreationLock lock;
    Object::DeleteInstanceIDMap();
}

void Object::DeleteInstanceIDMap()
{
    if (s_IDToPointer != nullptr)
    {
        s_IDToPointer->~InstanceIDMap();
        MIREL_FREE(kMemSTL, s_IDToPointer);
        // The null pointer tells lookups and later object destructors that there is no map to use.
        s_IDToPointer = nullptr;
    }
}

void LockObjectCreation()
{
    // Each call needs an UnlockObjectCreation on the same thread; ObjectCreationLock pairs them
    // for a scope.
    CreationMutex().Lock();
}

void UnlockObjectCreation()
{
    CreationMutex().Unlock();
}

void SetDisableImmediateDestruction(bool disable)
{
    // A plain flag, not a count: the first call with false ends it for all who set it. Relaxed
    // order publishes no other data.
    s_DisableImmediateDestruction.store(disable, std::memory_order_relaxed);
}

bool GetDisableImmediateDestruction()
{
    return s_DisableImmediateDestruction.load(std::memory_order_relaxed);
}
