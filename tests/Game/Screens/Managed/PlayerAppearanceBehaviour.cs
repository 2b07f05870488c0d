using System.Collections.Generic;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace GameTests
{
    // The game's behaviour over the local game server, standing in for the login form only: at
    // its 10th update it closes the form's keyboard and starts the connection. The peer answers
    // the login and the data synchronisation; the player's look is not chosen yet, so the game
    // shows the appearance screen. When that is current it logs "[look] shown at update N menu
    // X Y W H strip S line L unit U top T shift X confirm X Y W H variant V items I .." and captures
    // "look-0.png" a few updates later. After the scripted confirm the peer accepts the look
    // (-35); once the overview has gone on to the world map (its first place selected) it logs
    // "[look] world map at update N current C variant V"; MapSettleFrames later "[look] world map
    // shown current C unit U top T width W full F origin X Y cell C scroll X Y selected S" and
    // captures "look-1.png", then quits.
    public class PlayerAppearanceBehaviour : ScriptHost
    {
        public const int ShotDelay = 5, MapSettleFrames = 60, QuitDelay = 70, LastUpdate = 1500;

        int shownAt = -1, mapAt = -1;

        void LateUpdate()
        {
            if (updateCount == 10)
            {
                LoginFormExit.Leave();
                LoginScreen.GetInstance().FirstFieldText = "Mira";
                WorldMapScreen.selectedPlace = -1;
                GameController.StartConnection();
            }
            AppearanceScreen screen = AppearanceScreen.Instance;
            if (shownAt < 0 && updateCount > 10 && screen != null && GameController.IsCurrent(screen))
            {
                shownAt = updateCount;
                ListMenu menu = ListMenu.GetInstance();
                SlotEntry slot = GameController.SlotEntries[1];
                GameCharacter player = GameSettings.Player;
                List<string> items = new List<string>();
                for (int i = 0; player.items != null && i < player.items.Count(); i++)
                    items.Add(((ItemEntry)player.items.Get(i)).itemId.ToString());
                Debug.Log("[look] shown at update " + updateCount + " menu " + menu.x + " " + menu.y + " " + menu.width + " " + menu.height + " strip " +
                          ListMenu.stripHeight + " line " + UiComponent.FontHeight3 + " unit " + UiComponent.Unit + " top " + GameController.TopOffset +
                          " shift " + GameController.ShiftX + " confirm " + slot.X + " " + (slot.Y + GameController.TopOffset) + " " + ScreenBase.softButtonWidth + " " +
                          UiComponent.CommandBarHeight + " variant " + screen.variant + " items " + string.Join(" ", items.ToArray()));
            }
            if (shownAt >= 0 && updateCount == shownAt + ShotDelay)
                Application.CaptureScreenshot("look-0.png");
            if (shownAt >= 0 && mapAt < 0 && WorldMapScreen.selectedPlace == GameScreen.OverviewFirstPlace)
            {
                mapAt = updateCount;
                ScreenBase current = GameController.CurrentScreen;
                Debug.Log("[look] world map at update " + updateCount + " current " + (current == null ? "none" : current.GetType().Name) + " variant " +
                          GameSettings.Player.variant);
            }
            if (mapAt >= 0 && updateCount == mapAt + MapSettleFrames)
            {
                WorldMapScreen map = WorldMapScreen.Instance;
                ScreenBase now = GameController.CurrentScreen;
                Debug.Log("[look] world map shown current " + (now == null ? "none" : now.GetType().Name) + " unit " + UiComponent.Unit + " top " +
                          GameController.TopOffset + " width " + GameController.ScreenWidth + " full " + GameController.FullHeight + " origin " +
                          (map == null ? -1 : map.originX) + " " + (map == null ? -1 : map.originY) + " cell " + (map == null ? -1 : map.cellSize) +
                          " scroll " + (int)WorldMapScreen.scrollX + " " + (int)WorldMapScreen.scrollY + " selected " + WorldMapScreen.selectedPlace);
                Application.CaptureScreenshot("look-1.png");
            }
            if ((mapAt >= 0 && updateCount == mapAt + QuitDelay) || updateCount == LastUpdate)
                Application.Quit();
        }
    }
}
