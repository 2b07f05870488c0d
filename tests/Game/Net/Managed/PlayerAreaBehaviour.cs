using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using MirelEngine;

namespace GameTests
{
    // The game's behaviour entering an area: at its 10th update it types the player's name into
    // the login form's first field and starts the connection. The server's state 3 installs the
    // area handler, its 61 the list area's handler and its 8 the member list, with which the
    // list area joins the table and is shown; then the behaviour sets the areas' map and zone bytes (MapByte, ZoneByte), sends
    // the area request 15, and quits once the server's answer has set state 9.
    public class PlayerAreaBehaviour : ScriptHost
    {
        public const string Name = "Mira";
        public const sbyte MapByte = 4;
        public const sbyte ZoneByte = -9;

        bool sent;
        bool quitting;

        void LateUpdate()
        {
            if (updateCount == 10)
            {
                LoginScreen.GetInstance().FirstFieldText = Name;
                Debug.Log("[areas] starting the connection");
                GameController.StartConnection();
            }
            if (!sent && GameController.CurrentScreen != null && GameController.CurrentScreen == ListArea.GetInstance())
            {
                sent = true;
                AreaBase.CurrentMap = MapByte;
                AreaBase.CurrentZone = ZoneByte;
                Debug.Log("[areas] title " + AreaTextScreen.TitleText + ", current area " + (AreaMessageHandler.CurrentArea == ListArea.GetInstance()));
                GameCharacter own = AreaBase.Seat(AreaBase.PlayerSeat);
                Debug.Log("[areas] joined: owner " + AreaBase.OwnerId + ", seat " + AreaBase.PlayerSeat + " '" + own.name + "' of " + AreaBase.Members.Count());
                Debug.Log("[areas] the list area is shown, mode " + AreaBase.TableMode + ", sending 15");
                AreaRequests.GetInstance().SendCmd15();
            }
            if (sent && !quitting && GameSettings.GameMode == 9)
            {
                quitting = true;
                Debug.Log("[areas] state 9");
                Application.Quit();
            }
        }
    }
}
