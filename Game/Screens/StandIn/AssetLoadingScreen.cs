using Game.Foundation;
using Game.Net;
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

        // Set by the asset set message (-92): not busy, a set pending.
        public static byte busy;
        public static byte pending;
        // The set's LoadEntry list and the entry being loaded.
        public ObjectList Entries = new ObjectList();
        public int CurrentIndex;

        public void Prepare(SpriteSheet sheet, sbyte[] bytes, ObjectList entries, sbyte b2, int frameSize, SoftCommand command)
        {
            StandInValues.Call("AssetLoadingScreen.Prepare", sheet.frameWidth + "x" + sheet.frameHeight + " frames", bytes, entries, b2, frameSize, command.Label);
            Entries = entries;
            CurrentIndex = 0;
        }

        public void Start(UiComponent returnTarget) { StandInValues.Call("AssetLoadingScreen.Start"); }
    }
}
