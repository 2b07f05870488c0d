using System;
using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace GameTests
{
    // The room's transfer view, driven by the server's messages as the dispatcher receives them:
    // -87 (the two entry lists) opens the two pages over the room screen, the test selects a page
    // and a row, -89 (the answer) moves the row; the menu entries around it and the hand-over
    // dialog.
    public static partial class RoomProbe
    {
        static void Receive(sbyte command, sbyte[] body)
        {
            if (body != null)
                MessageDispatcher.GetInstance().HandleMessage(new NetMessage(command, body));
        }

        static string Entries(ObjectList list)
        {
            if (list == null)
                return "none";
            string text = "";
            for (int i = 0; i < list.Count(); i++)
            {
                ItemEntry e = (ItemEntry)list.Get(i);
                text += (i > 0 ? " " : "") + e.itemId + "x" + e.count;
            }
            return text;
        }

        static string Command(SoftCommand c)
        {
            if (c == null)
                return "none";
            if (c.Action != null)
                return c.Label + " runs " + c.Action.GetType().Name;
            return c.Label + " id " + c.Id + (c.Listener != null ? " to " + c.Listener.GetType().Name : "");
        }

        // The view, its pages and selection, the kept lists and values, the message box.
        static string DescribeTransfer(GameScreenAlt room)
        {
            TextListScreen list = TextListScreen.Instance;
            string view = "view not shown";
            if (list != null && GameController.CurrentScreen == list)
            {
                view = "view over " + (TextListScreen.previousScreen == null ? "none" : TextListScreen.previousScreen.GetType().Name)
                    + (list.compact ? " compact" : "") + " | pages";
                for (int i = 0; i < TextListScreen.tabCount; i++)
                {
                    string modes = "";
                    ObjectList rows = list.tabEntries[i];
                    for (int k = 0; rows != null && k < rows.Count(); k++)
                    {
                        InventoryItemRow row = rows.Get(k) as InventoryItemRow;
                        modes += row == null ? "?" : row.mode.ToString();
                    }
                    view += " " + TextListScreen.tabLabels[i] + ":" + (rows == null ? 0 : rows.Count()) + "/" + modes;
                }
                view += " | commands " + Command(list.tabCommands[0]) + "; " + Command(list.tabCommands[1])
                    + " | page " + TextListScreen.tab + " row " + TextListScreen.selected + " scroll " + GameController.ScrollView.selected;
            }
            return view + " | first " + Entries(room.firstTransferList) + " | second " + Entries(room.secondTransferList)
                + " | value " + room.transferValue + " byte " + room.transferByte + " | message " + Message();
        }

        // The message box's text while it is the open dialog.
        static string Message()
        {
            MessageBox box = GameController.MessageBox;
            return box != null && GameController.ActiveDialog == box ? "'" + box.text + "'" : "closed";
        }

        static void EndTransfer()
        {
            if (TextListScreen.Instance != null)
                TextListScreen.Instance.compact = false;
            TextListScreen.tab = 0;
            TextListScreen.selected = 0;
            GameController.HideMessageBox();
        }

        // -87 with that body (none when null) over the room screen (over the ring menu when ring is
        // not 0), page tab and row selected, then -89 with that body (none when null).
        public static string Transfer(sbyte[] lists, int ring, int tab, int row, sbyte[] answer)
        {
            GameScreenAlt room = Begin();
            try
            {
                GameController.CurrentScreen = ring != 0 ? (ScreenBase)RadialMenuScreen.GetInstance() : room;
                Receive(-87, lists);
                TextListScreen.tab = tab;
                TextListScreen.selected = row;
                Receive(-89, answer);
                string result = DescribeTransfer(room);
                EndTransfer();
                return End(result);
            }
            catch (Exception e)
            {
                EndTransfer();
                return End("raised " + e.GetType().Name + ": " + e.Message);
            }
        }

        // -87 with that body, then the row of that page is used as a tap on it does and the
        // question confirmed: the request goes out; the message box after it.
        public static string TransferUse(sbyte[] lists, int tab, int row)
        {
            GameScreenAlt room = Begin();
            try
            {
                GameController.CurrentScreen = room;
                Receive(-87, lists);
                TextListScreen list = TextListScreen.Instance;
                SoftCommand entry = (SoftCommand)list.tabEntries[tab].Get(row);
                entry.Action.Run();
                MessageBox box = GameController.MessageBox;
                string asked = "asked " + Message();
                box.LeftCommand.Action.Run();
                string result = asked + " | then " + Message();
                EndTransfer();
                return End(result);
            }
            catch (Exception e)
            {
                EndTransfer();
                return End("raised " + e.GetType().Name + ": " + e.Message);
            }
        }

        // Menu entry 15 from the transfer view, chosen as a player does: the second page's command
        // opens the clear / hand-over menu over the view and its second entry is chosen, which
        // the view passes to the room; the view closes and the hand-over dialog opens with three
        // hidden fields; the texts are typed and the dialog's confirm command (or its cancel,
        // command 8) chosen.
        public static string HandOver(string a, string b, string c, int cancel)
        {
            GameScreenAlt room = Begin();
            try
            {
                GameController.CurrentScreen = room;
                ByteWriter w = new ByteWriter();
                w.WriteShort(0);
                w.WriteInt(0);
                w.WriteByte(0);
                w.WriteShort(0);
                Receive(-87, w.ToArray());
                TextListScreen view = TextListScreen.Instance;
                bool viewUp = GameController.CurrentScreen == view;
                view.HandleCommand(view.tabCommands[1]);
                PopupMenu menu = GameController.PopupMenu;
                for (int i = 0; i < menu.items.Count(); i++)
                    if (((SoftCommand)menu.items.Get(i)).Id == 15)
                        menu.selectedIndex = i;
                menu.Choose();
                menu.open = false;
                InputDialog dialog = GameController.OverlayPanel as InputDialog;
                string result = "view was " + (viewUp ? "up" : "down") + " now " + (GameController.CurrentScreen == null ? "none" : GameController.CurrentScreen.GetType().Name);
                if (dialog == null)
                    return End(result + " | no dialog");
                string modes = "";
                foreach (TextField f in dialog.fields)
                    modes += f.InputMode;
                result += " | dialog '" + dialog.title + "' modes " + modes + " focus " + (dialog.fields[0].Focused ? 0 : -1)
                    + " | left " + Command(dialog.LeftCommand) + " | confirm " + Command(dialog.MiddleCommand);
                dialog.fields[0].SetText(a);
                dialog.fields[1].SetText(b);
                dialog.fields[2].SetText(c);
                if (cancel != 0)
                    dialog.OnCommand(dialog.LeftCommand.Id);
                else
                    dialog.MiddleCommand.Action.Run();
                result += " | open " + (GameController.OverlayPanel == dialog ? "dialog" : GameController.OverlayPanel == null ? "none" : GameController.OverlayPanel.GetType().Name)
                    + " | message '" + (GameController.ActiveDialog == GameController.MessageBox ? GameController.MessageBox.text : "") + "'";
                GameController.OverlayPanel = null;
                GameController.ActiveDialog = null;
                return End(result);
            }
            catch (Exception e)
            {
                GameController.OverlayPanel = null;
                GameController.ActiveDialog = null;
                return End("raised " + e.GetType().Name + ": " + e.Message);
            }
        }

        // The room's own menu key (which 0) or its menu entry 5 (1), in a room of owner (the
        // local player is 1): the slide panel it opened and the message box.
        public static string MenuKeys(int owner, int which)
        {
            GameScreenAlt room = Begin();
            GameController.CurrentScreen = room;
            room.ownerId = owner;
            World.AddObject(GameSettings.Player);
            if (which == 0)
                room.OpenMenu();
            else
                room.OnMenuItem(5);
            string result = PanelLabels() + " | message " + Message();
            GameController.HideMessageBox();
            return End(result);
        }
    }
}
