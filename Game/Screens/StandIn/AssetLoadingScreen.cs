using Game.Foundation;
using Game.UI;

namespace Game.Screens
{
    // Stand-in of the asset loading screen: created at start, compared with the current screen. The screens issue replaces it.
    public partial class AssetLoadingScreen : ScreenBase
    {
        // Null until GetInstance.
        public static AssetLoadingScreen Instance;

        public static AssetLoadingScreen GetInstance()
        {
            StandInLog.Call("AssetLoadingScreen.GetInstance");
            if (Instance == null)
                Instance = new AssetLoadingScreen();
            return Instance;
        }
    }
}
