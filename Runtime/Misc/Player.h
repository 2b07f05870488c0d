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
