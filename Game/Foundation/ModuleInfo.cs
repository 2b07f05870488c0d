using MirelEngine;

namespace Game.Foundation
{
    // Start-up check of the game module: the player calls LogLoaded once after the module has
    // been loaded, which proves that the game's compiled code runs and reaches the engine.
    public static class ModuleInfo
    {
        public static void LogLoaded()
        {
            Debug.Log("GameScripts loaded");
        }
    }
}
