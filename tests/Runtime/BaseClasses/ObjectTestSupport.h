#pragma once
// Test doubles for the object model: engine start-up of the class registry, an object of any
// class ID that records its AfterLoad calls, and fakes of the persistent manager and of the
// scripting bridge.
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/PersistentManagerInterface.h"
#include "Runtime/Misc/Player/SaveAndLoadHelper.h"
#include "Runtime/BaseClasses/ScriptingBridge.h"
#include "Runtime/BaseClasses/GameObjects/TagManager.h"
#include "Runtime/Threads/ThreadIdentity.h"

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

// The engine's start-up of the object layer, once per test process, with the run-time ID
// counter where the player has it after loading the global managers.
inline void InitializeEngineClassesOnce()
{
    static const bool initialized = [] {
        InitializeEngine();
        Object::InitializeInstanceIDCounter();
        return true;
    }();
    (void)initialized;
}

// The message handler takes the answers the class callbacks registered, once per test process
// (it consumes them).
inline void InheritMessageHandlersOnce()
{
    static const bool inherited = [] {
        GetMessageHandler().InheritHandlers();
        return true;
    }();
    (void)inherited;
}

// Records (instance ID, mode) of every AfterLoad call of FakeObjects, in call order.
inline std::vector<std::pair<int32_t, int>>& AfterLoadCalls()
{
    static std::vector<std::pair<int32_t, int>> calls;
    return calls;
}

// Stands in for an object of any engine class: answers the class ID it was given.
class FakeObject : public Object
{
public:
    FakeObject(MemLabelId label, int classID) : Object(label), m_ClassID(classID) {}

    int GetClassID() const override { return m_ClassID; }
    void AfterLoad(AfterLoadMode mode) override
    {
        AfterLoadCalls().emplace_back(GetInstanceID(), static_cast<int>(mode));
        if (onAfterLoad)
            onAfterLoad(this);
    }

    void (*onAfterLoad)(FakeObject*) = nullptr;

private:
    int m_ClassID;
};

// A FakeObject on the BaseObject label; deleted with DeleteObjectWithLabel.
inline FakeObject* NewFakeObject(int classID)
{
    void* memory = MIREL_MALLOC(kMemBaseObject, sizeof(FakeObject));
    return new (memory) FakeObject(kMemBaseObject, classID);
}

// A FakeObject with the next run-time ID, registered.
inline FakeObject* NewRegisteredFakeObject(int classID)
{
    FakeObject* object = NewFakeObject(classID);
    Object::AssignNewInstanceID(object);
    return object;
}

// A FakeObject with a given ID, registered.
inline FakeObject* NewFakeObjectWithID(int classID, int32_t instanceID)
{
    FakeObject* object = NewFakeObject(classID);
    object->SetInstanceID(instanceID);
    Object::RegisterInstanceID(object);
    return object;
}

// A persistent manager that "stores" objects by ID: loading one creates a FakeObject of its
// class, registers it and keeps it for deletion by the test.
class FakePersistentManager : public PersistentManagerInterface
{
public:
    FakePersistentManager() { SetPersistentManagerInterface(this); }
    ~FakePersistentManager() override
    {
        SetPersistentManagerInterface(nullptr);
        for (Object* object : loaded)
            if (Object::FindByInstanceID(object->GetInstanceID()) == object)
                DeleteObjectWithLabel(object);
    }

    Object* ReadObjectOnMainThread(int32_t instanceID) override
    {
        mainThreadReads.push_back(instanceID);
        return Load(instanceID);
    }
    Object* LoadObject(int32_t instanceID) override
    {
        threadSafeLoads.push_back(instanceID);
        return Load(instanceID);
    }
    void MakeObjectUnpersistent(int32_t instanceID, int mode) override
    {
        unpersisted.emplace_back(instanceID, mode);
        if (Object* object = Object::FindByInstanceID(instanceID))
            object->SetIsPersistent(false);
    }

    std::map<int32_t, int> stored;   // instance ID -> class ID
    std::vector<int32_t> mainThreadReads;
    std::vector<int32_t> threadSafeLoads;
    std::vector<std::pair<int32_t, int>> unpersisted;
    std::vector<Object*> loaded;

private:
    // A real object where the class can be built (so that casts to its C++ type hold), else a
    // FakeObject of the class.
    Object* Load(int32_t instanceID)
    {
        auto found = stored.find(instanceID);
        if (found == stored.end())
            return nullptr;
        Object* object = CreateObjectOfClass(found->second, instanceID, kMemBaseObject, kCreateObjectDefault);
        if (object == nullptr)
        {
            object = NewFakeObject(found->second);
            object->SetInstanceID(instanceID);
            Object::RegisterInstanceIDLocked(object);
        }
        object->SetIsPersistent(true);
        loaded.push_back(object);
        return object;
    }
};

// A scripting bridge over fake managed objects (any distinct addresses serve as objects).
class FakeScriptingBridge : public ScriptingBridge
{
public:
    struct Handle
    {
        ScriptingObjectPtr target;
        bool weak;
        bool pinned;
    };

    FakeScriptingBridge() { SetScriptingBridge(this); }
    ~FakeScriptingBridge() override { SetScriptingBridge(nullptr); }

    uint32_t GCHandleNewPinned(ScriptingObjectPtr object) override { return NewHandle(object, false, true); }
    uint32_t GCHandleNewWeak(ScriptingObjectPtr object) override { return NewHandle(object, true, false); }
    void GCHandleFree(uint32_t handle) override
    {
        if (live.erase(handle) == 0)
            badFrees.push_back(handle);
    }
    ScriptingObjectPtr GCHandleGetTarget(uint32_t handle) override
    {
        auto found = live.find(handle);
        if (found == live.end() || collected.count(found->second.target) != 0)
            return nullptr;
        return found->second.target;
    }
    void SetCachedNativePointer(ScriptingObjectPtr object, Object* native) override { cachedPointers[object] = native; }
    int32_t GetScriptInstanceID(Object& component) override
    {
        auto found = scriptOfComponent.find(component.GetInstanceID());
        return found != scriptOfComponent.end() ? found->second : 0;
    }
    int32_t GetScriptExecutionOrder(Object& script) override
    {
        auto found = executionOrder.find(script.GetInstanceID());
        return found != executionOrder.end() ? found->second : 0;
    }

    std::map<uint32_t, Handle> live;
    std::vector<uint32_t> badFrees;
    std::set<ScriptingObjectPtr> collected;
    std::map<ScriptingObjectPtr, Object*> cachedPointers;
    std::map<int32_t, int32_t> scriptOfComponent;   // component ID -> script ID
    std::map<int32_t, int32_t> executionOrder;      // script ID -> order

private:
    uint32_t NewHandle(ScriptingObjectPtr object, bool weak, bool pinned)
    {
        const uint32_t handle = m_Next++;
        live[handle] = Handle { object, weak, pinned };
        return handle;
    }
    uint32_t m_Next = 1;
};

// Fake managed objects: distinct addresses.
inline ScriptingObjectPtr FakeManagedObject(int index)
{
    static char storage[64];
    return reinterpret_cast<ScriptingObjectPtr>(&storage[index]);
}

namespace ObjectInternal
{
    int32_t GetInstanceIDCounter();
    void SetInstanceIDCounter(int32_t value);
}
