using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace GameTests
{
    // The game's behaviour over the local game server, standing in for the login form only: at
    // its 10th update it closes the form's keyboard and starts the connection. The peer answers
    // the login and the data synchronisation, sets game mode 9 and answers the map request with
    // its map entry (50); the game's own handling enters the map. Once the map screen is current
    // it logs "[s] entered map M at update N" and, SettleFrames later, asks the peer for its shop
    // (request 126), which the peer sends as -23. When the shop is current it logs "[s] shop at
    // update N view X Y width W row H mode M rows R over map|other labels A|B|C" and captures
    // "shop-0.png" a few updates later; each change of the shop's selected row is logged as
    // "[s] selected S at update N", the shop's close as "[s] closed at update N"; 30 updates
    // after the close it quits.
    public class PlayerShopBehaviour : ScriptHost
    {
        public const int SettleFrames = 20;
        public const sbyte ShopRequest = 126;

        int enteredAt = -1, askedAt = -1, shopAt = -1, closedAt = -1, lastSelected;

        void LateUpdate()
        {
            if (updateCount == 10)
            {
                LoginFormExit.Leave();
                LoginScreen.GetInstance().FirstFieldText = "Mira";
                GameController.StartConnection();
            }
            if (enteredAt < 0 && updateCount > 10 && GameController.IsCurrent(GameScreen.Instance) && GameController.MapReady == 1)
            {
                enteredAt = updateCount;
                Debug.Log("[s] entered map " + World.mapId + " at update " + updateCount);
            }
            if (enteredAt >= 0 && askedAt < 0 && updateCount == enteredAt + SettleFrames)
            {
                askedAt = updateCount;
                NetTransport.GetInstance().Send(new NetMessage(ShopRequest));
            }
            ShopScreen shop = ShopScreen.Instance;
            if (askedAt >= 0 && shopAt < 0 && shop != null && GameController.IsCurrent(shop))
            {
                shopAt = updateCount;
                ScrollView view = GameController.ScrollView;
                string labels = "";
                for (int i = 0; i < shop.entries.Count(); i++)
                    labels += (i > 0 ? "|" : "") + ((ShopOffer)shop.entries.Get(i)).label;
                Debug.Log("[s] shop at update " + updateCount + " view " + view.originX + " " + view.originY + " width " + shop.width + " row " + shop.rowHeight +
                          " mode " + shop.mode + " rows " + shop.RowCount + " over " + (shop.previousScreen == GameScreen.Instance ? "map" : "other") +
                          " labels " + labels);
            }
            if (shopAt >= 0 && updateCount == shopAt + 5)
                Application.CaptureScreenshot("shop-0.png");
            if (shopAt >= 0 && closedAt < 0 && shop.Selected != lastSelected)
            {
                lastSelected = shop.Selected;
                Debug.Log("[s] selected " + lastSelected + " at update " + updateCount);
            }
            if (shopAt >= 0 && closedAt < 0 && !GameController.IsCurrent(shop))
            {
                closedAt = updateCount;
                Debug.Log("[s] closed at update " + updateCount);
            }
            if (closedAt >= 0 && updateCount == closedAt + 30)
                Application.Quit();
        }
    }
}
