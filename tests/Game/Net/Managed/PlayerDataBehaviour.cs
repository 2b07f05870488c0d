using Game.Foundation;
using Game.Net;
using Game.Screens;
using MirelEngine;

namespace GameTests
{
    // The game's behaviour with a stand-in for the login form: at its 10th update it types the
    // player's name into the form's first field and starts the connection. Once the login is
    // accepted and the data cache has nothing pending it logs "[data] complete" with the set
    // versions and quits.
    public class PlayerDataBehaviour : ScriptHost
    {
        bool quitting;

        void LateUpdate()
        {
            if (updateCount == 10)
            {
                LoginScreen.GetInstance().FirstFieldText = "Mira";
                Debug.Log("[data] starting the connection");
                GameController.StartConnection();
            }
            if (!quitting && updateCount > 10 && GameDataCache.PendingCount == 0)
            {
                quitting = true;
                Debug.Log("[data] complete, versions " + GameDataCache.FrameVersion + " " + GameDataCache.TemplateVersion + " " +
                          GameDataCache.TextVersion + " " + GameDataCache.KindVersion + " " + GameDataCache.PlacementVersion);
                Application.Quit();
            }
        }
    }
}
