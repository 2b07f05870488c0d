#include "Runtime/Serialize/AfterLoadQueue.h"

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ScriptingBridge.h"

#include <algorithm>

namespace
{
    // Class 156 has no class in this player; its objects would go to a list of their own.
    constexpr int kUnusedClassID = 156;

    // The script execution order of a script component entry: its script asset's
    // m_ExecutionOrder, 0 without a script.
    int32_t GetExecutionOrder(const AfterLoadQueue::Entry& entry)
    {
        Object* object = InstanceIDToObject(entry.instanceID);
        if (object == nullptr || !object->IsDerivedFrom(ClassID(MonoBehaviour)))
            return 0;
        ScriptingBridge& bridge = GetScriptingBridge();
        const int32_t scriptID = bridge.GetScriptInstanceID(*object);
        if (scriptID == 0)
            return 0;
        Object* script = InstanceIDToObject(scriptID);
        if (script == nullptr || !script->IsDerivedFrom(ClassID(MonoScript)))
            return 0;
        return bridge.GetScriptExecutionOrder(*script);
    }
}

int AfterLoadQueue::GetListIndex(int classID)
{
    if (classID == ClassID(MonoBehaviour))
        return kScriptList;
    if (classID == kUnusedClassID)
        return kUnusedClassList;
    if (classID == ClassID(Rigidbody))
        return kRigidbodyList;
    if (classID == ClassID(GameObject) || Object::IsDerivedFromClassID(classID, ClassID(Component)))
        return kGameObjectList;
    if (Object::IsDerivedFromClassID(classID, ClassID(GameManager)))
        return kManagerList;
    return kObjectList;
}

void AfterLoadQueue::Add(Object* object)
{
    if (object == nullptr)
        return;
    const int classID = object->GetClassID();
    m_Lists[GetListIndex(classID)].push_back(Entry { object, object->GetInstanceID(), classID });
}

void AfterLoadQueue::ReserveNonManagerLists(size_t n)
{
    for (int list = kObjectList; list < kListCount; ++list)
        m_Lists[list].reserve(n);
}

void AfterLoadQueue::CallAfterLoad(int list, AfterLoadMode mode)
{
    // Each entry is looked up again by ID: an earlier AfterLoad of this run may have destroyed
    // it (then it is skipped unless the persistent manager can load it again). Indexing, not
    // iterators: an AfterLoad may add to the queue.
    for (size_t i = 0; i < m_Lists[list].size(); ++i)
    {
        const int32_t instanceID = m_Lists[list][i].instanceID;
        if (instanceID == 0)
            continue;
        Object* object = InstanceIDToObject(instanceID);
        if (object != nullptr)
            object->AfterLoad(mode);
    }
}

void AfterLoadQueue::RunList(int list, AfterLoadMode mode)
{
    dynamic_array<Entry>& entries = m_Lists[list];
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.instanceID < b.instanceID; });
    CallAfterLoad(list, mode);
}

void AfterLoadQueue::RunAll(AfterLoadMode mode)
{
    for (int list = 0; list < kListCount; ++list)
        RunList(list, mode);
}

void AfterLoadQueue::RunAllScriptOrdered(AfterLoadMode mode)
{
    for (int list = 0; list < kListCount; ++list)
    {
        if (list == kScriptList)
        {
            struct Keyed
            {
                int32_t order;
                Entry entry;
            };
            dynamic_array<Entry>& entries = m_Lists[list];
            dynamic_array<Keyed> keyed(kMemDynamicArray);
            keyed.reserve(entries.size());
            for (const Entry& entry : entries)
                keyed.push_back(Keyed { GetExecutionOrder(entry), entry });
            // Two entries only compare equal with the same instance ID, so stability is moot.
            std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
                if (a.order != b.order)
                    return a.order < b.order;
                return a.entry.instanceID > b.entry.instanceID;
            });
            for (size_t i = 0; i < keyed.size(); ++i)
                entries[i] = keyed[i].entry;
        }
        CallAfterLoad(list, mode);
    }
}

void AfterLoadQueue::RegisterInstanceIDs()
{
    ObjectCreationLock creation;
    for (const dynamic_array<Entry>& entries : m_Lists)
        for (const Entry& entry : entries)
            Object::RegisterInstanceID(entry.object);
}

void AfterLoadQueue::ClearList(int list)
{
    m_Lists[list].clear_dealloc();
}
