using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace GameTests
{
    // The game's behaviour over the local game server, standing in for the login form only: at
    // its 10th update it closes the form's keyboard and starts the connection; the peer's map
    // entry shows the map screen with character 8. Once the map screen is current with it, it
    // logs "[c] entered map M at update N"; SettleFrames later it logs "[c] before unread U
    // button X Y size S", captures "conversation-0.png" and asks the peer for a private message
    // (request 122). When the unread count rises it logs "[c] arrived at update N unread U
    // current C button X Y size S" (the menu button's centre in logical pixels, the current
    // screen's class) and captures "conversation-1.png" a few updates later. When the
    // conversation screen is current it logs "[c] opened at update N tab I/C title T input B
    // unread U" and, 5 updates later, "[c] field at X Y size W H top T" with "conversation-2.png";
    // when the shown conversation gets a line of the player's it logs "[c] sent at
    // update N field 'F' last 'L'". With the field it logs "[c] close mark at X Y size W", the
    // strip menu's second soft button on the shown tab (the tab's close mark, in the pointer's
    // pixels); when a tab has gone it logs "[c] closed at update N tab I/C title T current S"
    // and quits 10 updates later.
    public class PlayerConversationBehaviour : ScriptHost
    {
        public const int SettleFrames = 20;
        public const sbyte MessageRequest = 122;
        public const int PartnerId = 8;

        int enteredAt = -1, askedAt = -1, arrivedAt = -1, openedAt = -1, sentAt = -1, openedLines = -1, openedTabs = -1, closedAt = -1;

        // The close mark on the shown tab, as the strip menu hit-tests it.
        static string CloseMark()
        {
            ListMenu menu = ListMenu.GetInstance();
            int s = UiComponent.Unit;
            int inset = menu.leadingInset ? 29 * s : 0;
            int x = (int)(menu.x + inset + menu.selected * menu.itemWidth + menu.captionWidth - 43 * s - ListMenu.currentOffset);
            return "close mark at " + x + " " + (menu.y + 3) + " size " + 30 * s;
        }

        // The menu button's centre: after the quick-menu button when that one is shown.
        static string Button()
        {
            bool high = UiComponent.Unit == 2;
            int c = high ? 50 : 25, step = high ? 100 : 50;
            int x = (GameController.CanOpenQuickMenu() ? step : 0) + c;
            return "button " + x + " " + (GameController.HudOffsetY + c) + " size " + step;
        }

        void LateUpdate()
        {
            if (updateCount == 10)
            {
                LoginFormExit.Leave();
                LoginScreen.GetInstance().FirstFieldText = "Mira";
                GameController.StartConnection();
            }
            if (enteredAt < 0 && updateCount > 10 && GameController.IsCurrent(GameScreen.Instance) && World.FindCharacterById(PartnerId) != null)
            {
                enteredAt = updateCount;
                Debug.Log("[c] entered map " + World.mapId + " at update " + updateCount);
            }
            if (enteredAt >= 0 && askedAt < 0 && updateCount == enteredAt + SettleFrames)
            {
                askedAt = updateCount;
                Debug.Log("[c] before unread " + ScreenBase.unreadCount + " " + Button());
                Application.CaptureScreenshot("conversation-0.png");
                NetTransport.GetInstance().Send(new NetMessage(MessageRequest));
            }
            if (askedAt >= 0 && arrivedAt < 0 && ScreenBase.unreadCount > 0)
            {
                arrivedAt = updateCount;
                ScreenBase current = GameController.CurrentScreen;
                Debug.Log("[c] arrived at update " + updateCount + " unread " + ScreenBase.unreadCount + " current " +
                          (current == null ? "none" : current.GetType().Name) + " " + Button());
            }
            if (arrivedAt >= 0 && updateCount == arrivedAt + 5)
                Application.CaptureScreenshot("conversation-1.png");
            ConversationScreen conversations = ConversationScreen.Instance;
            if (openedAt < 0 && conversations != null && GameController.IsCurrent(conversations))
            {
                openedAt = updateCount;
                TextBox entry = conversations.CurrentEntry;
                openedLines = entry.lines.Count();
                openedTabs = conversations.entries.Count();
                Debug.Log("[c] opened at update " + updateCount + " tab " + conversations.current + "/" + conversations.entries.Count() + " title " +
                          entry.title + " input " + conversations.inputVisible + " unread " + ScreenBase.unreadCount);
            }
            if (openedAt >= 0 && updateCount == openedAt + 5)
            {
                TextField field = ConversationScreen.inputField;
                Debug.Log("[c] field at " + field.X + " " + field.Y + " size " + field.Width + " " + field.Height + " top " + GameController.TopOffset);
                Debug.Log("[c] " + CloseMark());
                Application.CaptureScreenshot("conversation-2.png");
            }
            if (openedAt >= 0 && sentAt < 0 && conversations != null && conversations.CurrentEntry.lines.Count() > openedLines)
            {
                sentAt = updateCount;
                TextBox entry = conversations.CurrentEntry;
                Debug.Log("[c] sent at update " + updateCount + " field '" + ConversationScreen.inputField.GetText() + "' last '" +
                          entry.lines.Get(entry.lines.Count() - 1) + "'");
            }
            if (sentAt >= 0 && closedAt < 0 && conversations != null && conversations.entries.Count() < openedTabs)
            {
                closedAt = updateCount;
                ScreenBase current = GameController.CurrentScreen;
                Debug.Log("[c] closed at update " + updateCount + " tab " + conversations.current + "/" + conversations.entries.Count() + " title " +
                          conversations.CurrentEntry.title + " current " + (current == null ? "none" : current.GetType().Name));
            }
            if (closedAt >= 0 && updateCount == closedAt + 10)
                Application.Quit();
        }
    }
}
