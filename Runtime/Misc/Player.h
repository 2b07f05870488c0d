#pragma once
// The player's engine start-up in two stages: without graphics (classes, the persistent manager,
// the settings managers) and, once the graphics device exists, with graphics (the engine's
// graphics state and every global manager). Each stage prints its failure and returns false;
// the application shell then ends the process. Main thread only.
#include <string>

// dataFolder: the bundle's "Data" folder (it must hold "mainData"); applicationPath: the bundle
// contents, under which the built-in resources file lies in "Data/mirel default resources".
bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& applicationPath);
bool PlayerInitEngineGraphics();

class AfterLoadQueue;
class Object;

// ---- Levels (Player_Levels.cpp) ---------------------------------------------------------------

// The first level: fills the manager table (creating the level managers that are missing), loads
// "mainData" as the first level through the preload manager and waits until it is integrated.
// The loaded level index becomes 0.
void PlayerLoadFirstLevel();
// The main-thread part of a single (replacing) level load: the objects given to
// DontDestroyOnLoad and everything they reference survive, the rest of the scene is destroyed,
// the load is completed, and every active game object gets "OnLevelWasLoaded" with the index.
void IntegrateLevelLoad(int levelIndex, const std::string& levelPath, AfterLoadQueue& queue);
// The object survives the following single level loads. A kept object that no longer exists is
// forgotten at the next load.
void DontDestroyOnLoad(Object* object);
// The build index of the level integrated last; -1 before the first level.
int GetLoadedLevelIndex();
