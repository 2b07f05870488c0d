#pragma once
// Object: the root of every engine object (assets, components, game objects, managers).
//
// Every object has an instance ID, the key under which InstanceIDMap finds it. Objects created
// at run time count down from the run-time counter in steps of 2 (-10002, -10004, ... once the
// counter is initialised); objects read from files get positive IDs from the persistent manager;
// 0 means no object. IDs are always even: bit 0 tells an unresolved ID from a pointer in a
// LazyObjectReference, and -1 and -2 are the map's empty and deleted keys.
//
// Threads: the main thread reads the map without a lock. Any other thread takes the
// object-creation lock (LockObjectCreation) for every lookup, registration and deletion, and
// creates objects in mode 1 (unregistered) for the persistent manager to register later.
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/ScriptingBridge.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>

class BinaryWriteTransfer;
class BinaryReadTransfer;
class RemapTransfer;
class TypeTreeTransfer;
class InstanceIDMap;

// Mode bits of Object::AfterLoad.
enum AfterLoadMode
{
    kAfterLoadFromCode = 0,              // created from code (after Reset and PostReset)
    kAfterLoadFromDisk = 1,              // read or reloaded on the main thread
    kAfterLoadThreadedIntegration = 3,   // integration of objects read on the loading thread
    kAfterLoadCopySerializedData = 4,    // after CopySerializedData
    kAfterLoadActivation = 8,            // a game object's activation wakes its components
};

class Object
{
public:
    static constexpr int kClassID = ClassID(Object);

    // Bits of the object flags word.
    enum { kPersistentFlag = 1 << 0 };
    // The hide-and-temporary word: bits 0-3 hide flags, bits 4-11 temporary marking bits.
    enum { kHideFlagsMask = 0xF, kTemporaryFlagsShift = 4, kTemporaryFlagsMask = 0xFF0 };

    explicit Object(MemLabelId label);
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Removes the instance ID from the map (only while it maps to this object), releases the
    // bound script object and sets the instance ID to 0.
    virtual ~Object();

    // Virtual operations, in slot order. The defaults do nothing unless said otherwise.
    virtual void AfterLoad(AfterLoadMode mode) {}
    virtual void AfterLoadOnLoadingThread() {}
    virtual void CheckConsistency() {}
    virtual void Reset() {}
    virtual void PostReset() {}
    virtual const char* GetName() const { return ""; }
    virtual void SetName(const char* name) {}
    // True for classes whose objects never reference other objects.
    virtual bool HasNoObjectReferences() const { return false; }
    virtual int GetClassID() const = 0;
    // Stores the low four bits of flags as the hide flags.
    virtual void SetHideFlags(int flags);
    // Bytes of run-time memory owned beyond the object.
    virtual size_t GetRuntimeMemorySize() const { return 0; }
    virtual bool IsScriptComponent() const { return false; }
    // The four transfer kinds; the serialization layer defines the transfers.
    virtual void TransferWrite(BinaryWriteTransfer& transfer) {}
    virtual void TransferRead(BinaryReadTransfer& transfer) {}
    virtual void TransferRemapPPtr(RemapTransfer& transfer) {}
    virtual void TransferTypeTree(TypeTreeTransfer& transfer) {}
    // The transfer routine every class's own routine starts with (through its base classes):
    // Object has no persistent fields. See Runtime/Serialize/SerializeUtility.h.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) {}

    int32_t GetInstanceID() const { return m_InstanceID; }
    // For the creator of an object before it is registered (CreateObjectOfClass, the
    // persistent manager).
    void SetInstanceID(int32_t instanceID) { m_InstanceID = instanceID; }

    bool IsPersistent() const { return (m_ObjectFlags & kPersistentFlag) != 0; }
    void SetIsPersistent(bool persistent)
    {
        m_ObjectFlags = persistent ? (m_ObjectFlags | kPersistentFlag) : (m_ObjectFlags & ~uint32_t(kPersistentFlag));
    }

    MemLabelId GetMemoryLabel() const { return m_MemLabel; }

    int GetHideFlags() const { return static_cast<int>(m_HideAndTemporaryFlags & kHideFlagsMask); }
    // The eight temporary marking bits (unused-asset collection, animation).
    uint32_t GetTemporaryFlags() const { return (m_HideAndTemporaryFlags & kTemporaryFlagsMask) >> kTemporaryFlagsShift; }
    void SetTemporaryFlags(uint32_t flags)
    {
        m_HideAndTemporaryFlags = (m_HideAndTemporaryFlags & ~uint32_t(kTemporaryFlagsMask)) | ((flags << kTemporaryFlagsShift) & kTemporaryFlagsMask);
    }

    // ClassIDToString of GetClassID.
    const std::string& GetClassName() const;
    bool IsDerivedFrom(int baseClassID) const { return IsDerivedFromClassID(GetClassID(), baseClassID); }

    // Bound managed object. With an object: binds it through a pinned strong GC handle. With
    // null: clears the managed object's cached native pointer, frees the handle, unbinds.
    void SetScriptObject(ScriptingObjectPtr object);
    // Keeps only a weak handle (tracking resurrection) of the bound object; the strong binding
    // is released as SetScriptObject(null) does.
    void MakeScriptHandleWeak();
    // Turns a weak handle back into a strong binding. False when the managed object is gone.
    bool MakeScriptHandleStrong();
    uint32_t GetScriptHandle() const { return m_ScriptHandle; }
    ScriptingObjectPtr GetCachedScriptingObject() const { return m_ScriptObject; }

    // Instance IDs and lookup.
    // Under the object-creation lock: gives object the next run-time ID and registers it.
    static void AssignNewInstanceID(Object* object);
    // Inserts (object's ID, object) into the map; an existing entry is not replaced.
    static void RegisterInstanceID(Object* object);
    static void RegisterInstanceIDLocked(Object* object);
    // Map lookup only: null when the map does not exist yet or the ID is absent. Inline: it is
    // the first step of every reference dereference.
    static Object* FindByInstanceID(int32_t instanceID)
    {
        const InstanceIDMap* map = s_IDToPointer;
        return map != nullptr ? map->Find(instanceID) : nullptr;
    }
    static Object* FindByInstanceIDLocked(int32_t instanceID);
    // Lowers the run-time counter to -10000 unless it is already below -9999.
    static void InitializeInstanceIDCounter();
    // The map, or null before InitializeAllClasses and after CleanupAllClasses.
    static const InstanceIDMap* GetInstanceIDMap();

    // Appends every live object (or its ID) whose class derives from classID and returns the
    // number found; with a null list only counts. Sorting orders by instance ID, ascending.
    static int FindAllDerivedObjects(int classID, dynamic_array<Object*>* out, bool sorted);
    static int FindAllDerivedObjectIDs(int classID, dynamic_array<int32_t>* out, bool sorted);

    // Class registry.
    // Creates the instance-ID map (when missing), runs the register callbacks and builds the
    // type-test bit sets.
    static bool InitializeAllClasses();
    static const ClassInfo* RegisterClassInfo(int classID, int baseClassID, const char* name, size_t size,
                                              ObjectFactoryFunction* factory, bool isAbstract);
    static const ClassInfo* GetClassInfo(int classID);
    // The base class's ID; 0 for a class without base.
    static int GetSuperClassID(int classID);
    static void FindAllDerivedClasses(int baseClassID, dynamic_array<int>& out, bool onlyNonAbstract);
    // The type test: class derivedClassID is baseClassID or derives from it.
    static bool IsDerivedFromClassID(int derivedClassID, int baseClassID)
    {
        return GetClassRegistry().IsDerivedFrom(derivedClassID, baseClassID);
    }

    // Register callback of Object itself: base -1, no factory, abstract.
    static void RegisterClass();

private:
    // Created by InitializeAllClasses, deleted by CleanupAllClasses; guarded by the
    // object-creation lock except on the main thread.
    static InstanceIDMap* s_IDToPointer;
    // CleanupAllClasses, under the object-creation lock.
    static void DeleteInstanceIDMap();
    friend void CleanupAllClasses();

    int32_t m_InstanceID;
    uint32_t m_ObjectFlags;
    MemLabelId m_MemLabel;
    uint32_t m_HideAndTemporaryFlags;
    uint32_t m_ScriptHandle;             // GC handle of the bound managed object; 0 = none
    ScriptingObjectPtr m_ScriptObject;   // the bound managed object; null = none
};

// Allocates a T on label and constructs it with (label, mode): the factory of a concrete class.
template<class T>
Object* ProduceObject(MemLabelId label, ObjectCreationMode mode)
{
    void* memory = MallocAlignedWithLabel(sizeof(T), static_cast<int>(alignof(T)), label, 0, __FILE__, __LINE__);
    if (memory == nullptr)
        return nullptr;
    return new (memory) T(label, mode);
}

// The factory of an abstract class.
Object* ProduceNothing(MemLabelId label, ObjectCreationMode mode);

// Creates an object of a registered class through its factory and gives it its instance ID:
// a given ID is stored and registered as mode says (0 under the lock, 2 without it, 1 not at
// all); ID 0 takes the next run-time ID (mode 2 without the lock). Null when the class is not
// registered, has no factory or its factory makes nothing.
Object* CreateObjectOfClass(int classID, int32_t instanceID, MemLabelId label, ObjectCreationMode mode);

// Runs the destructor and frees the object on its own memory label. Null is ignored.
void DeleteObjectWithLabel(Object* object);
// Makes a persistent object unpersistent first, then deletes it under the object-creation lock.
void DeleteObjectImmediate(Object* object);

// Loads a stored object through the persistent manager; null for IDs <= 0.
Object* LoadObjectForInstanceID(int32_t instanceID);
// Map lookup, and a load when the entry is missing or null: a PPtr dereference. The lookup is
// inline; only a miss leaves it.
inline Object* InstanceIDToObject(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = Object::FindByInstanceID(instanceID);
    return object != nullptr ? object : LoadObjectForInstanceID(instanceID);
}
// InstanceIDToObject on the main thread; from other threads a locked lookup and the persistent
// manager's thread-safe load.
Object* InstanceIDToObjectThreadSafe(int32_t instanceID);
// The checked cast of an object reached through data (a reference, a component list entry): the
// object when its class is classID or derives from it (the registry's type test), else null. A
// non-null object of another class is refused with an error that names it and both classes,
// logged against contextInstanceID (the object itself when 0). Every cast of a loaded object
// goes through here, so that its real class, not what the data claims, decides.
Object* CheckedObjectCast(Object* object, int classID, int32_t contextInstanceID = 0);
template<class T>
T* CheckedObjectCast(Object* object, int32_t contextInstanceID = 0)
{
    return static_cast<T*>(CheckedObjectCast(object, T::kClassID, contextInstanceID));
}

// Sets to 0 each ID whose object is already in the map.
void ClearLoadedInstanceIDs(int32_t* instanceIDs, int count);

// The object-creation lock (recursive). Lock order: the persistent manager's mutexes first.
void LockObjectCreation();
void UnlockObjectCreation();

// Holds the object-creation lock for a scope.
class ObjectCreationLock
{
public:
    ObjectCreationLock() { LockObjectCreation(); }
    ~ObjectCreationLock() { UnlockObjectCreation(); }
    ObjectCreationLock(const ObjectCreationLock&) = delete;
    ObjectCreationLock& operator=(const ObjectCreationLock&) = delete;
};

// While set, the immediate destroy of game objects and components refuses to run (physics and
// animation callbacks set it). False at start.
void SetDisableImmediateDestruction(bool disable);
bool GetDisableImmediateDestruction();
