using Game.Foundation;

namespace Game.Screens
{
    // The loading screen's two pictures, installed by the painters' class initialisation.
    public partial class AssetLoadingScreen
    {
        public static GameImage[] Images;
    }
}
