/*
 * Brings the engine up in two stages that both read mainData: the first creates the persistent
 * manager, initializes the engine and preloads managers, the second initializes graphics and loads
 * the global managers. The second relies on the current directory and persistent manager set up by
 * the first.
 */
#include "Runtime/Misc/Player.h"

#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/Logging.h"

namespace
{
    // Blocks each file on disk keeps cached.
    constexpr int kMaxCachedBlocksPerFile = 2;
}

bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& applicationPath)
{
    // Tested by its joined path because the current directory changes only below; the later loads
    // name mainData without a folder.
    if (!FileExists(JoinPath(dataFolder, "mainData")))
    {
        LogPrintf("No mainData file was found, quitting player!\n");
        return false;
    }

    PersistentManager* persistentManager = new PathNamePersistentManager(0, kMaxCachedBlocksPerFile);
    SetCurrentDirectory(dataFolder);
    persistentManager->SetPathRemap(kBuiltinResourcesPath, JoinPath(applicationPath, "Data/mirel default resources"));

    if (!InitializeEngine())
    {
        LogPrintf("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }
    const std::string error = PreloadGlobalManagers("mainData");
    // An empty string means success; otherwise it holds the message to print.
    if (!error.empty())
    {
        LogPrintf("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        return false;
    }
    return true;
}

bool PlayerInitEngineGraphics()
{
    if (!InitializeEngineGraphics())
    {
        LogPrintf("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
        return false;
    }
    const std::string error = PlayerLoadGlobalManagers("mainData");
    if (!error.empty())
    {
        LogPrintf("PlayerInitEngineGraphics: %s\n", error.c_str());
        return false;
    }
    return true;
}
