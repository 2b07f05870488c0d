#pragma once
// The persistent manager as the object model sees it. The persistent manager (serialization,
// above this area) derives from this interface and installs itself when it is constructed;
// without one, objects that are not in memory cannot be loaded and nothing is persistent.
#include <cstdint>

class Object;

class PersistentManagerInterface
{
public:
    virtual ~PersistentManagerInterface() = default;

    // Loads a stored object on the main thread; null when it is not stored or cannot be read.
    virtual Object* ReadObjectOnMainThread(int32_t instanceID) = 0;
    // The same from any thread (takes the persistent manager's own locks).
    virtual Object* LoadObject(int32_t instanceID) = 0;
    // Forgets an instance ID (mode 1 also marks the object destroyed in its file) and clears
    // the persistent bit of the object when it is in memory.
    virtual void MakeObjectUnpersistent(int32_t instanceID, int mode) = 0;
};

// The installed persistent manager, or null.
PersistentManagerInterface* GetPersistentManagerInterface();
// Installs (or, with null, removes) the persistent manager. Not owned. Main thread, while no
// other engine thread runs.
void SetPersistentManagerInterface(PersistentManagerInterface* manager);
