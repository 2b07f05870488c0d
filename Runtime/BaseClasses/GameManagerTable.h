#pragma once
// The manager table: one slot per manager kind. Slots 0-17 hold global managers, 18-22
// per-level managers. Each slot also keeps the class ID a manager must have to be put there;
// a slot whose class is not registered keeps -1 and stays empty. Main thread only.
#include <cstdint>

class GameManager;

enum ManagerSlot
{
    kPlayerSettingsSlot = 0,
    kInputManagerSlot = 1,
    kTagManagerSlot = 2,
    kAudioManagerSlot = 3,
    kScriptMapperSlot = 4,
    kMonoManagerSlot = 5,
    kRenderManagerSlot = 6,
    kTimeManagerSlot = 7,
    kAnimationManagerSlot = 8,
    kDelayedCallManagerSlot = 9,
    kPhysicsManagerSlot = 10,
    kBuildSettingsSlot = 11,
    kNotificationManagerSlot = 12,
    kQualitySettingsSlot = 13,
    kResourceManagerSlot = 14,
    kNetworkManagerSlot = 15,
    kMasterServerInterfaceSlot = 16,
    kNavMeshLayersSlot = 17,
    kSceneSettingsSlot = 18,
    kRenderSettingsSlot = 19,
    kHaloManagerSlot = 20,
    kLightmapSettingsSlot = 21,
    kNavMeshSettingsSlot = 22,
    kManagerSlotCount = 23,
    kFirstLevelManagerSlot = kSceneSettingsSlot,
};

struct GameManagerTable
{
    GameManager* managers[kManagerSlotCount];   // null = empty slot
    int32_t classIDs[kManagerSlotCount];        // class a slot's manager has; -1 = not registered
};

// The one table; read through GetGameManagerTable (inline: bindings read slots per call).
extern GameManagerTable g_GameManagerTable;
inline GameManagerTable& GetGameManagerTable() { return g_GameManagerTable; }
// Class name of a slot's manager ("PlayerSettings" for slot 0).
const char* GetGameManagerSlotClassName(int slot);

// The slot's manager; the caller knows the slot is filled.
GameManager& GetGameManager(int slot);
// The slot's manager or null.
GameManager* FindGameManager(int slot);
GameManager* FindGameManagerByIndex(int slot);
void SetGameManager(int slot, GameManager* manager);

// Sets every slot's class ID from its class name (-1 for an unregistered class). Called once,
// after Object::InitializeAllClasses.
void InitializeGameManagerTable();

// Consulted before game-world work; true from the start. The player's world always runs; tests
// clear it to reach the paths components take outside a running world. Main thread.
bool IsWorldRunning();
void SetWorldRunning(bool running);
