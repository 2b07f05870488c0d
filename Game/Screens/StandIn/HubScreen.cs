using Game.Foundation;
using Game.UI;

namespace Game.Screens
{
    // Stand-in of the hub screen that -96 shows, with its pending object. The screens issue replaces it.
    public class HubScreen : ScreenBase
    {
        // Null until GetInstance.
        public static HubScreen Instance;

        public object PendingObject;

        public static HubScreen GetInstance()
        {
            StandInLog.Call("HubScreen.GetInstance");
            if (Instance == null)
                Instance = new HubScreen();
            return Instance;
        }

        public override void Show()
        {
            StandInLog.Call("HubScreen.Show");
            base.Show();
        }
    }
}
