#pragma once
// AfterLoadQueue: collects objects that arrive together (a level or asset group integrated from
// the loading thread, the global managers, a game-object tree being activated) and runs their
// AfterLoad in an order that lets later objects rely on earlier ones: game managers, then
// assets and other objects, rigid bodies, game objects and components, and script components
// last. Main thread.
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class AfterLoadQueue
{
public:
    enum List
    {
        kManagerList = 0,        // derived from GameManager
        kObjectList = 1,         // everything else
        kRigidbodyList = 2,      // Rigidbody
        kGameObjectList = 3,     // GameObject and other components
        kUnusedClassList = 4,    // class 156 (not registered in this player)
        kScriptList = 5,         // MonoBehaviour
        kListCount = 6,
    };

    struct Entry
    {
        Object* object;
        int32_t instanceID;   // 0 for a null object
        int32_t classID;
    };

    AfterLoadQueue() = default;
    AfterLoadQueue(const AfterLoadQueue&) = delete;
    AfterLoadQueue& operator=(const AfterLoadQueue&) = delete;

    // The list an object of classID goes to.
    static int GetListIndex(int classID);

    // Appends the object to its list. Null is ignored.
    void Add(Object* object);
    // Makes room for n entries in each list but the managers'.
    void ReserveNonManagerLists(size_t n);

    // Sorts one list by instance ID (ascending) and runs AfterLoad(mode) on its entries.
    void RunList(int list, AfterLoadMode mode);
    // RunList for every list in turn.
    void RunAll(AfterLoadMode mode);
    // Runs every list in turn in the order objects were added, except the script components,
    // which are sorted by their script's execution order first (smaller first; equal orders
    // put the larger instance ID first).
    void RunAllScriptOrdered(AfterLoadMode mode);

    // Registers every entry's object in the instance-ID map, under the object-creation lock.
    void RegisterInstanceIDs();
    // Empties one list and frees its storage.
    void ClearList(int list);

    const dynamic_array<Entry>& GetList(int list) const { return m_Lists[list]; }

private:
    void CallAfterLoad(int list, AfterLoadMode mode);

    dynamic_array<Entry> m_Lists[kListCount];
};
