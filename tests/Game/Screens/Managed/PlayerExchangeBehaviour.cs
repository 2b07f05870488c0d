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
    // it logs "[x] entered map M at update N" and, SettleFrames later, asks the peer for its
    // exchange list (request 124), which the peer sends as -49. When the grid screen is current
    // it logs "[x] list at update N view X Y cell C columns K entries E title 'T' labels A|B"
    // and captures "exchange-0.png" a few updates later; when the message box is up over the
    // grid it logs "[x] box at update N left X Y button W H top T text 'T'"; 60 updates later it
    // quits.
    public class PlayerExchangeBehaviour : ScriptHost
    {
        public const int SettleFrames = 20;
        public const sbyte ExchangeRequest = 124;

        int enteredAt = -1, askedAt = -1, listAt = -1, boxAt = -1;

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
                Debug.Log("[x] entered map " + World.mapId + " at update " + updateCount);
            }
            if (enteredAt >= 0 && askedAt < 0 && updateCount == enteredAt + SettleFrames)
            {
                askedAt = updateCount;
                NetTransport.GetInstance().Send(new NetMessage(ExchangeRequest));
            }
            TextListScreen list = TextListScreen.Instance;
            if (askedAt >= 0 && listAt < 0 && list != null && GameController.IsCurrent(list))
            {
                listAt = updateCount;
                ScrollView view = GameController.ScrollView;
                ObjectList entries = list.tabEntries != null && list.tabEntries.Length > 0 ? list.tabEntries[0] : null;
                string labels = "";
                for (int i = 0; entries != null && i < entries.Count(); i++)
                    labels += (i > 0 ? "|" : "") + ((SoftCommand)entries.Get(i)).Label;
                Debug.Log("[x] list at update " + updateCount + " view " + view.originX + " " + view.originY + " cell " + TextListScreen.cellSize +
                          " columns " + TextListScreen.columns + " entries " + (entries != null ? entries.Count() : 0) + " title '" + TextListScreen.tabLabels[0] +
                          "' labels " + labels);
            }
            if (listAt >= 0 && updateCount == listAt + 5)
                Application.CaptureScreenshot("exchange-0.png");
            MessageBox box = GameController.MessageBox;
            if (listAt >= 0 && boxAt < 0 && box != null && GameController.ActiveDialog == box && box.LeftCommand != null)
            {
                boxAt = updateCount;
                Debug.Log("[x] box at update " + updateCount + " left " + box.LeftCommand.OptionA + " " + box.LeftCommand.OptionB + " button " +
                          ScreenBase.softButtonWidth + " " + UiComponent.CommandBarHeight + " top " + GameController.TopOffset + " text '" + box.text + "'");
            }
            if (boxAt >= 0 && updateCount == boxAt + 60)
                Application.Quit();
        }
    }
}
