#pragma once
// Engine start-up and the global game managers.
//
// The player starts the engine in two halves: InitializeEngine and PreloadGlobalManagers before
// the graphics device exists (the settings managers it needs), InitializeEngineGraphics and
// PlayerLoadGlobalManagers after. "mainData" stores the manager of table slot i at path ID
// i + 1 for the global slots 0-17; the level slots 18-22 are filled by every level load through
// LoadManagersIntoTable.
//
// The loaders report failure with the returned text (empty means success); the player prints it.
// Main thread only.
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <string>

class AfterLoadQueue;
class GameManager;
class Object;

// The object layer and the services created before the graphics device. Always true.
bool InitializeEngine();
// The graphics half: version line, job scheduler, shader system, post-init callbacks, message
// handler tables, built-in resources, default shader. Runs once; later calls return true at once.
bool InitializeEngineGraphics();

// Loads the settings managers (slots 0, 1, 11, 6, 13, in that order) from path. When path itself
// does not open, the error text also names the file and the cause.
std::string PreloadGlobalManagers(const std::string& path);
// Loads the audio manager (slot 3) from path when path stores one, which opens the sound output
// and its mixer: that needs no graphics device, so the player does it before the device, while the
// GL driver is still starting on its own thread. A slot path does not store, or stores as an object
// of another class, is left empty (PlayerLoadGlobalManagers then makes the manager).
void PreloadAudioManager(const std::string& path);
// Loads every global manager from path, creating those the file lacks, then validates the table.
// Managers loaded already (PreloadGlobalManagers, PreloadAudioManager) are kept.
std::string PlayerLoadGlobalManagers(const std::string& path);
// Refills the manager table from the live managers: every global slot needs exactly one.
std::string ValidateGlobalManagers();
// Wakes the queue's managers (mode 3) and refills the whole table from the live managers, one
// per slot class; a missing manager is created with default values.
void LoadManagersIntoTable(AfterLoadQueue& queue);

// The object when its class derives from GameManager, else null.
GameManager* CastToGameManager(Object* object);

// Whether InitializeEngineGraphics has run (tests and shutdown).
bool IsEngineGraphicsInitialized();

// ---- Level integration (SaveAndLoadHelper_Levels.cpp) ---------------------------------------
//
// The main-thread part of a level load: the level's objects arrive in an after-load queue with
// fresh, unregistered instance IDs. Each completion registers them, closes the level file
// (unless it was opened from memory) and runs their after-load operations, managers first and
// script components last.

// A single (replacing) load, after DestroySceneObjects: the level's managers take the table,
// unused assets are unloaded, caches are flushed, and the global managers that follow the level
// (physics, delayed calls, quality) are brought up to date.
void CompleteLevelLoad(const std::string& levelPath, AfterLoadQueue& queue);
// An additive load: the table is not touched; the level's lightmaps join the current ones.
void CompleteAdditiveLevelLoad(const std::string& levelPath, AfterLoadQueue& queue);
// The first level, read from "mainData": its managers replace the ones made before it. Nothing
// is unloaded.
void CompleteMainDataLoad(AfterLoadQueue& queue);
// The shared tail: close the level file unless it is held in memory, run the queue's
// after-load operations (mode 3).
void FinishLevelFile(const std::string& levelPath, AfterLoadQueue& queue);

// ---- The scene (SaveAndLoadHelper_Scene.cpp) -------------------------------------------------

// Destroys the scene before a single load: every scene game object (not persistent, no keep
// mark, hide-flag bit 4) with its hierarchy, and the level managers.
// Hide-flag bit of the objects a single load keeps (DontDestroyOnLoad ones, set for the step).
constexpr int kKeepOnLevelLoadHideFlag = 4;
void DestroySceneObjects();
// The live game objects that are neither persistent nor marked to be kept.
void CollectSceneGameObjectIDs(dynamic_array<int32_t>& out);
// The table's managers that derive from LevelGameManager, in slot order.
void CollectLevelManagerIDs(dynamic_array<int32_t>& out);

// The first lightmap settings among the queue's managers: its lightmaps are appended to the
// current settings (the renderers and terrains of the queue shift their indices first), then
// it is destroyed.
void MergeLoadedLightmapSettings(AfterLoadQueue& queue);
// Adds the current lightmap count to every lightmapped renderer of the queue and sends
// "ShiftLightmapIndex" with it to the queue's terrain scripts.
void ShiftLightmapIndices(AfterLoadQueue& queue);
// "Single Lightmaps", "Dual Lightmaps", "Directional Lightmaps", "RNM"; another value is named
// by its number.
std::string GetLightmapsModeName(int mode);

// ---- Engine teardown (SaveAndLoadHelper_Shutdown.cpp) ---------------------------------------

// At player exit, once, after the loading thread was stopped: deletes every object and releases
// the engine's global services. Nothing of the engine may be used afterwards.
void ShutdownEngine();
// The object pass of ShutdownEngine: scene game objects, then every other object, the game
// managers last. The manager table must not be read afterwards.
void DeleteAllObjectsOnQuit();
