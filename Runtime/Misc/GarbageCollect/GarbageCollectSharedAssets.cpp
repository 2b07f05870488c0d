/*
 * Frees loaded objects that nothing references any more, by mark and sweep. Marking starts from
 * scene game objects, protected objects and the managers, and follows serialized references with
 * an explicit stack. The managed heap is then collected, and objects whose wrappers survived are
 * marked as further starting points. The sweep runs under two locks: unreached game objects go
 * first, then detached scripts, scripts that lost their managed instance, and the remaining
 * unmarked objects. The marks live in the objects' temporary flags, so nothing else may use those
 * bits during a run.
 */
#include "Runtime/Misc/GarbageCollect/GarbageCollectSharedAssets.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObjects/Component.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/BaseClasses/GameObjects/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Misc/GameObjectUtility/GameObjectUtility.h"
#include "Runtime/Misc/GameObjectUtility/ScriptComponentServices.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/Transfer/TicksToNanoseconds.h"
#include "Runtime/Utilities/Logging/Logging.h"

#include <ctime>
#include <mutex>

namespace
{
    // Hide-flag bit that protects an object: a root, never unloaded.
    constexpr int kDontUnloadHideFlag = 4;
    // Transfer flags of the marking walk.
    constexpr uint32_t kMarkingTransferFlags = 0x02002000;

    // The flags are stored shifted down, while the kGC constants are in unshifted position. True
    // only when all the given bits are set, not just one of them.
    bool HasBits(const Object& o, uint32_t bits)
    {
        return ((o.GetTemporaryFlags() << Object::kTemporaryFlagsShift) & bits) == bits;
    }

    void AddBits(Object& o, uint32_t bits)
    {
        o.SetTemporaryFlags(o.GetTemporaryFlags() | (bits >> Object::kTemporaryFlagsShift));
    }

    bool IsScriptComponent(const Object& o)
    {
        return o.IsDerivedFrom(ClassID(MonoBehaviour));
    }

    bool IsProtected(const Object& o)
    {
        return (o.GetHideFlags() & kDontUnloadHideFlag) != 0;
    }

    // Ticks of the absolute clock; nanoseconds of the monotonic clock on this platform.
    uint64_t GetAbsoluteTicks()
    {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        // Widened before multiplying, so the product is computed in 64 bits: 2 s and 5 ns give
        // 2000000005.
        return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
    }

    int LiveObjectCount()
    {
        const InstanceIDMap* map = Object::GetInstanceIDMap();
        return map != nullptr ? static_cast<int>(map->size()) : 0;
    }
}

uint32_t GetGarbageCollectorBits(const Object& o)
{
    return (o.GetTemporaryFlags() << Object::kTemporaryFlagsShift) & Object::kTemporaryFlagsMask;
}

// Callers test kGCReached first; without that an object would be queued again for each reference
// to it, and a reference cycle would never end.
void GarbageCollector::Mark(Object& o)
{
    if (o.HasNoObjectReferences())
    {
        // With nothing to follow, the object is complete at once and never enters the stack.
        AddBits(o, kGCReached | kGCDone);
        return;
    }
    // Reached is set when queued, done only after its references were walked. The sweep tests
    // done, so the stack must be drained before it starts.
    AddBits(o, kGCReached);
    m_Pending.push_back(&o);
    if (m_Pending.size() > m_HighWater)
        m_HighWater = m_Pending.size();
}

int32_t GarbageCollector::VisitInstanceID(int32_t instanceID, uint32_t /*metaFlags*/)
{
    if (instanceID == 0)
        return instanceID;
    // Only what is in memory: a reference to an unloaded object does not load it.
    Object* object = Object::FindByInstanceID(instanceID);
    if (object != nullptr && !HasBits(*object, kGCReached))
        Mark(*object);
    // Returned unchanged: the walk only collects references and remaps none.
    return instanceID;
}

void GarbageCollector::Traverse(const dynamic_array<Object*>& roots)
{
    for (Object* root : roots)
    {
        if (root == nullptr)
            continue;
        // A scene game object is finished here by marking its components directly. Persistent game
        // objects, which get in when protected, take the general path below and are walked through
        // their references.
        if (root->GetClassID() == ClassID(GameObject) && !root->IsPersistent())
        {
            GameObject& gameObject = static_cast<GameObject&>(*root);
            AddBits(gameObject, kGCReached | kGCDone);
            for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            {
                Component* component = gameObject.GetComponentPtrAtIndex(i);
                if (component == nullptr || HasBits(*component, kGCReached))
                    continue;
                // A scene transform only references its hierarchy, which is reached anyway.
                if (gameObject.GetComponentClassIDAtIndex(i) == ClassID(Transform))
                    AddBits(*component, kGCReached | kGCDone);
                else
                    Mark(*component);
            }
        }
        else if (!HasBits(*root, kGCReached))
        {
            Mark(*root);
        }
    }
    ProcessPending();
}

void GarbageCollector::ProcessPending()
{
    while (!m_Pending.empty())
    {
        Object* object = m_Pending.back();
        m_Pending.pop_back();
        if (object == nullptr)
            continue;
        RemapTransfer transfer(kMarkingTransferFlags, false);
        // Each object reference the transfer meets comes back to VisitInstanceID, which pushes
        // unreached targets on the same stack. The loop thus follows chains of any length without
        // deep recursion.
        transfer.SetGenerateIDFunctor(this);
        object->TransferRemapPPtr(transfer);
        AddBits(*object, kGCReached | kGCDone);
    }
}

void DeleteUnmarkedObjects(const dynamic_array<int32_t>& instanceIDs)
{
    for (int32_t instanceID : instanceIDs)
    {
        // Looked up by ID because an earlier deletion in this loop may have taken this object with
        // it.
        Object* object = Object::FindByInstanceID(instanceID);
        if (object == nullptr || HasBits(*object, kGCDone) || IsProtected(*object))
            continue;
        DeleteObjectWithLabel(object);
    }
}

void GarbageCollectSharedAssets()
{
    const uint64_t startTicks = GetAbsoluteTicks();
    const int countBefore = LiveObjectCount();

    dynamic_array<Object*> objects;
    Object::FindAllDerivedObjects(ClassID(Object), &objects, false);
    dynamic_array<Object*> roots;
    dynamic_array<int32_t> gameObjects;
    dynamic_array<int32_t> managed;
    for (Object* o : objects)
    {
        // Marks of an earlier run must go before marking, or objects dead by now would still count
        // as reached.
        o->SetTemporaryFlags(0);
        if (o->GetScriptHandle() != 0)
            managed.push_back(o->GetInstanceID());
        if (o->GetClassID() == ClassID(GameObject))
        {
            gameObjects.push_back(o->GetInstanceID());
            // Persistent game objects are not roots by themselves: they stay only when something
            // references them or the hide flag protects them.
            if (!o->IsPersistent() || IsProtected(*o))
                roots.push_back(o);
        }
        else if (IsProtected(*o))
        {
            roots.push_back(o);
        }
    }
    GameManagerTable& table = GetGameManagerTable();
    for (int slot = 0; slot < kManagerSlotCount; ++slot)
    {
        if (table.managers[slot] != nullptr)
            roots.push_back(table.managers[slot]);
    }

    GarbageCollector collector;
    collector.Traverse(roots);

    // Let the managed collector decide which wrappers are still referenced: only a weak handle
    // holds them meanwhile. Script components that are kept keep their managed instance.
    dynamic_array<Object*> managedObjects;
    for (int32_t instanceID : managed)
    {
        Object* o = Object::FindByInstanceID(instanceID);
        if (o == nullptr || (IsScriptComponent(*o) && HasBits(*o, kGCDone)))
            continue;
        managedObjects.push_back(o);
        o->MakeScriptHandleWeak();
    }
    ScriptComponentServices& services = GetScriptComponentServices();
    services.CollectGarbage();
    for (Object* o : managedObjects)
    {
        const bool alive = o->MakeScriptHandleStrong();
        // Alive means that managed code still holds the wrapper. The object is only queued here;
        // its references are followed by the next Traverse.
        if (alive && !HasBits(*o, kGCReached))
            collector.Mark(*o);
        // Remembered for the sweep, which either rebuilds the instance or deletes the component.
        if (!alive && IsScriptComponent(*o))
            AddBits(*o, kGCScriptLost);
    }
    // What managed code still references keeps its own references alive too.
    collector.Traverse(dynamic_array<Object*>());

    // The persistent manager's lock comes before the object-creation lock: the sweep reloads
    // lost scripts and closes files through the persistent manager while it holds both.
    PersistentManager* persistentManager = GetPersistentManager();
    {
        // Default-constructed it owns no mutex, which covers a process without a persistent
        // manager. Being declared first, it is released after the creation lock.
        std::unique_lock<PersistentManager> persistentLock;
        if (persistentManager != nullptr)
            persistentLock = std::unique_lock<PersistentManager>(*persistentManager);
        ObjectCreationLock creationLock;

        for (int32_t instanceID : gameObjects)
        {
            Object* o = Object::FindByInstanceID(instanceID);
            // Game objects go before the general sweep because they must leave together with their
            // components.
            if (o != nullptr && !HasBits(*o, kGCDone))
                UnloadGameObjectAndComponents(static_cast<GameObject&>(*o));
        }

        dynamic_array<int32_t> unload;
        dynamic_array<int32_t> withoutGameObject;
        dynamic_array<int32_t> lostScripts;
        // Listed afresh, since the pointers gathered before marking may belong to objects just
        // unloaded.
        objects.clear();
        Object::FindAllDerivedObjects(ClassID(Object), &objects, false);
        for (Object* o : objects)
        {
            if (!IsScriptComponent(*o))
            {
                if (HasBits(*o, kGCDone))
                    continue;
                if (o->GetClassID() == ClassID(GameObject))
                    ErrorStringObject("Marking game object for unloading BUG", o->GetInstanceID());
                else
                    unload.push_back(o->GetInstanceID());
                continue;
            }
            Component& script = static_cast<Component&>(*o);
            const bool hasGameObject = script.GetGameObjectPtr() != nullptr;
            // Tested before the lost flag, so an unreached script without a game object is
            // unloaded even if its instance is gone too. A script that matches neither branch is
            // left alone.
            if (!hasGameObject && !HasBits(script, kGCDone))
            {
                withoutGameObject.push_back(script.GetInstanceID());
            }
            else if (HasBits(script, kGCScriptLost))
            {
                // The instance is rebuilt now, and the saved state is read back into it in the
                // lostScripts loop below.
                if (hasGameObject)
                    services.RebuildScriptInstance(script);
                lostScripts.push_back(script.GetInstanceID());
            }
        }

        for (int32_t instanceID : withoutGameObject)
        {
            Object* o = Object::FindByInstanceID(instanceID);
            // Disable handlers run in PrepareUnload; when it answers false, the object stays
            // loaded.
            if (o != nullptr && services.PrepareUnload(static_cast<Component&>(*o)))
                DeleteObjectWithLabel(o);
        }

        for (int32_t instanceID : lostScripts)
        {
            Object* o = Object::FindByInstanceID(instanceID);
            // An object that went away since the scan is loaded again by its ID; one that cannot
            // be loaded is skipped.
            if (o == nullptr)
                o = LoadObjectForInstanceID(instanceID);
            if (o == nullptr)
                continue;
            if (static_cast<Component&>(*o).GetGameObjectPtr() != nullptr)
            {
                if (persistentManager != nullptr)
                    persistentManager->ReloadFromDisk(o);
            }
            else
            {
                // Reached by native references, but without a managed instance or a game object to
                // rebuild it for: the memory is released here.
                DeleteObjectWithLabel(o);
            }
        }

        // Runs after the script passes, and checks marks and protection again for each ID.
        DeleteUnmarkedObjects(unload);

        // Last, because the reloads above may still read from these files.
        if (persistentManager != nullptr)
            persistentManager->UnloadNonDirtyStreams();
    }

    const int countAfter = LiveObjectCount();
    const uint64_t elapsedTicks = GetAbsoluteTicks() - startTicks;
    // Scaled in double before narrowing to float: 2500000 ns give 0.0025 s, logged as 2.5 ms.
    const float seconds = static_cast<float>(static_cast<double>(TicksToNanoseconds(elapsedTicks)) * 1e-9);
    // The first number is a net difference: 1200 objects before and 950 after print 250, and
    // objects loaded during the sweep lower it.
    LogPrintf("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d. Operation took %f ms.\n",
              countBefore - countAfter, countAfter, seconds * 1000.0f);
}
