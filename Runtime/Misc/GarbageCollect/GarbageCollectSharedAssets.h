#pragma once
// Unloading unused assets: a mark-and-sweep over every loaded object. The roots are the scene's
// game objects, the objects whose hide flags protect them (bit 4) and the game managers;
// references are found by each reached object's remap transfer; managed wrappers that survive a
// full managed collection keep their objects (and what those reference) alive. Unreached
// objects are deleted; objects read from files stay known to the persistent manager and load
// again when their instance ID is used later.
//
// Main thread only, with the loading thread blocked. The object-creation lock is held while
// objects are deleted.
#include "Runtime/Serialize/Transfer/RemapTransfer.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Object;

// Marking bits of the temporary-flags part of an object's flags word (value in the word).
enum GarbageCollectorBits : uint32_t
{
    kGCReached = 0x10,       // found reachable
    kGCDone = 0x20,          // reached and its references handled: kept
    kGCScriptLost = 0x40,    // script component whose managed instance did not survive
};

// The marking functor: follows references through an explicit pending stack, so reference
// chains of any depth need no call depth. Every object is pushed at most once.
class GarbageCollector : public GenerateIDFunctor
{
public:
    // Marks o reached; objects that never reference others are done at once, the others wait
    // on the pending stack for their references to be followed.
    void Mark(Object& o);
    // Marks the roots (a scene game object with its components, anything else as it is), then
    // follows references until the pending stack is empty.
    void Traverse(const dynamic_array<Object*>& roots);
    // Marks the loaded, not yet reached object of the reference; never loads. Returns id.
    int32_t VisitInstanceID(int32_t instanceID, uint32_t metaFlags);
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override { return VisitInstanceID(instanceID, metaFlags); }

    // The largest number of objects that waited on the pending stack at once.
    size_t GetPendingHighWater() const { return m_HighWater; }

private:
    void ProcessPending();

    dynamic_array<Object*> m_Pending;
    size_t m_HighWater = 0;
};

// Reads and writes of the marking bits: the bit values above, in the flags word.
uint32_t GetGarbageCollectorBits(const Object& o);

// One complete run, managed references included. Prints how many objects were unloaded.
void GarbageCollectSharedAssets();

// Deletes each object of the list still loaded that is neither done nor protected by its hide
// flags.
void DeleteUnmarkedObjects(const dynamic_array<int32_t>& instanceIDs);
