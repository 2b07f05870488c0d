using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace GameTests
{
    // The game's behaviour over the local game server, standing in for the login form only: at
    // its 10th update it closes the form's keyboard and starts the connection; the player's look
    // counts as chosen (variant 1). The peer answers the login and the data synchronisation; the
    // game's own handling then opens the world map from the overview's data. When the world map
    // is current it logs "[w] opened at update N unit U top T width W full F origin X Y max X Y
    // cell C selected S"; SettleFrames later "[w] shown scroll X Y places K cells column row ..." and
    // captures "worldmap-0.png". A change of the selected place logs "[w] selected K at update
    // N scroll X Y"; the place command's waiting box logs "[w] entering at update N" and the
    // behaviour quits soon after.
    public class PlayerWorldMapBehaviour : ScriptHost
    {
        public const int SettleFrames = 60;

        int openedAt = -1, shownAt = -1, enteringAt = -1, selected = -1;

        void LateUpdate()
        {
            if (updateCount == 10)
            {
                LoginFormExit.Leave();
                LoginScreen.GetInstance().FirstFieldText = "Mira";
                GameController.StartConnection();
            }
            GameCharacter player = GameSettings.Player;
            if (openedAt < 0 && player != null && player.variant == 0)
                player.variant = 1;
            WorldMapScreen map = WorldMapScreen.Instance;
            if (openedAt < 0 && updateCount > 10 && map != null && GameController.IsCurrent(map))
            {
                openedAt = updateCount;
                selected = WorldMapScreen.selectedPlace;
                Debug.Log("[w] opened at update " + updateCount + " unit " + UiComponent.Unit + " top " + GameController.TopOffset + " width " +
                          GameController.ScreenWidth + " full " + GameController.FullHeight + " origin " + map.originX + " " + map.originY + " max " +
                          (int)WorldMapScreen.maxScrollX + " " + (int)WorldMapScreen.maxScrollY + " cell " + map.cellSize + " selected " + selected);
            }
            if (openedAt >= 0 && shownAt < 0 && updateCount == openedAt + SettleFrames)
            {
                shownAt = updateCount;
                System.Text.StringBuilder text = new System.Text.StringBuilder("[w] shown scroll " + (int)WorldMapScreen.scrollX + " " + (int)WorldMapScreen.scrollY +
                                                                              " places " + map.places.Count() + " cells");
                for (int k = 0; k < map.places.Count(); k++)
                {
                    OverviewSite place = (OverviewSite)map.places.Get(k);
                    text.Append(' ').Append(place.column).Append(' ').Append(place.row);
                }
                Debug.Log(text.ToString());
                Application.CaptureScreenshot("worldmap-0.png");
            }
            if (openedAt >= 0 && WorldMapScreen.selectedPlace != selected)
            {
                selected = WorldMapScreen.selectedPlace;
                Debug.Log("[w] selected " + selected + " at update " + updateCount + " scroll " + (int)WorldMapScreen.scrollX + " " + (int)WorldMapScreen.scrollY);
            }
            if (shownAt >= 0 && enteringAt < 0 && GameController.ActiveDialog == GameController.MessageBox && GameController.MessageBox.mode == MessageBox.Waiting)
            {
                enteringAt = updateCount;
                Debug.Log("[w] entering at update " + updateCount + " scroll " + (int)WorldMapScreen.scrollX + " " + (int)WorldMapScreen.scrollY);
            }
            if ((enteringAt >= 0 && updateCount == enteringAt + 10) || updateCount == 1500)
                Application.Quit();
        }
    }
}
