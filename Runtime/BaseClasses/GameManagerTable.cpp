/*
 * Holds the engine's managers in one global table, with a manager pointer and a class ID per slot.
 * InitializeGameManagerTable looks the IDs up by class name, so the classes must be registered
 * before it runs; SetGameManager fills the pointers separately.
 */
#include "Runtime/BaseClasses/GameManagerTable.h"

#include "Runtime/BaseClasses/ClassRegistry.h"

#include <cassert>

constinit GameManagerTable g_GameManagerTable {};

namespace
{
    GameManagerTable& s_Table = g_GameManagerTable;

    // Indexed by slot number, so the order must match the slots: 0 is PlayerSettings, 22 is
    // NavMeshSettings.
    const char* const kSlotClassNames[kManagerSlotCount] = {
        "PlayerSettings", "InputManager", "TagManager", "AudioManager", "ScriptMapper", "MonoManager",
        "RenderManager", "TimeManager", "AnimationManager", "DelayedCallManager", "PhysicsManager",
        "BuildSettings", "NotificationManager", "QualitySettings", "ResourceManager", "NetworkManager",
        "MasterServerInterface", "NavMeshLayers", "SceneSettings", "RenderSettings", "HaloManager",
        "LightmapSettings", "NavMeshSettings",
    };

    bool IsValidSlot(int slot) { return slot >= 0 && slot < kManagerSlotCount; }
}

const char* GetGameManagerSlotClassName(int slot)
{
    return IsValidSlot(slot) ? kSlotClassNames[slot] : "";
}

GameManager& GetGameManager(int slot)
{
    assert(IsValidSlot(slot) && s_Table.managers[slot] != nullptr);
    // The slot must be valid and filled; FindGameManager is for slots that may be empty.
    return *s_Table.managers[slot];
}

GameManager* FindGameManager(int slot)
{
    assert(IsValidSlot(slot));
    return IsValidSlot(slot) ? s_Table.managers[slot] : nullptr;
}

GameManager* FindGameManagerByIndex(int slot)
{
    return FindGameManager(slot);
}

void SetGameManager(int slot, GameManager* manager)
{
    assert(IsValidSlot(slot));
    if (IsValidSlot(slot))
        s_Table.managers[slot] = manager;
}

void InitializeGameManagerTable()
{
    for (int32_t& classID : s_Table.classIDs)
        classID = -1;
    // A name without a registered class leaves -1 in its slot.
    for (int slot = 0; slot < kManagerSlotCount; ++slot)
        s_Table.classIDs[slot] = StringToClassID(kSlotClassNames[slot]);
}

namespace
{
    bool s_WorldRunning = true;
}

bool IsWorldRunning()
{
    return s_WorldRunning;
}

void SetWorldRunning(bool running)
{
    s_WorldRunning = running;
}
