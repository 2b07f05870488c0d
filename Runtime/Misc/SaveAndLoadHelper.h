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
// Loads every global manager from path, creating those the file lacks, then validates the table.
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
