using Game.Foundation;
using Game.UI;

namespace Game.Screens
{
    // The hub screen that the server's -96 shows, with its pending object (cleared then).
    public class HubScreen : ScreenBase
    {
        // Null until GetInstance.
        public static HubScreen Instance;

        public object PendingObject;

        public static HubScreen GetInstance()
        {
            if (Instance == null)
                Instance = new HubScreen();
            return Instance;
        }
    }
}
