#pragma once
// A halo manager in manager-table slot 20 for the life of the object (the one that was there
// before is put back).
#include "Runtime/BaseClasses/GameManagerTable.h"
#include "Runtime/Camera/HaloManager.h"

class ScopedHaloManager
{
public:
    ScopedHaloManager()
        : m_Previous(FindGameManager(kHaloManagerSlot))
        , m_Manager(static_cast<HaloManager*>(CreateObjectOfClass(ClassID(HaloManager), 0, kMemBaseObject, kCreateObjectDefault)))
    {
        SetGameManager(kHaloManagerSlot, m_Manager);
    }
    ~ScopedHaloManager()
    {
        DeleteObjectImmediate(m_Manager);
        SetGameManager(kHaloManagerSlot, m_Previous);
    }
    ScopedHaloManager(const ScopedHaloManager&) = delete;
    ScopedHaloManager& operator=(const ScopedHaloManager&) = delete;

    HaloManager& Get() const { return *m_Manager; }

private:
    GameManager* m_Previous;
    HaloManager* m_Manager;
};
