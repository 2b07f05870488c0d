using System;
using System.Collections.Generic;
using System.Text;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace GameTests
{
    // The ring menu's request codes and quick items, the three-field form, the joint action's
    // item and the shop offer's prompt on the host level's controller. Requests go through the
    // shared builders over the shared transport to the game-server peer; a separator frame
    // (BuilderProbe.SeparatorCommand) ends every case. The player has id 7; the selectable
    // character is 42 "Ann". Records: 10 (kind 10), 11 (kind 20), 12 (kind 10), 13 (kind 40).
    // The secondary menu holds two quick items: code 300 with icon 3 (arrived), code 301 with
    // icon 4 (not arrived).
    public static class RingRequestProbe
    {
        static ObjectList savedMenu;

        public static void Connect(int port)
        {
            TransportProbe.ConnectShared(port);
        }

        public static void Disconnect()
        {
            NetTransport.GetInstance().Disconnect();
        }

        static MapLabel Record(short id, int kind)
        {
            MapLabel label = new MapLabel();
            label.id = id;
            label.layer = (sbyte)kind;
            label.kind = -1;
            label.name = "Record " + id;
            return label;
        }

        static MenuEntry QuickItem(int code, int icon)
        {
            MenuEntry entry = new MenuEntry();
            entry.label = "Item " + code;
            entry.number = code;
            entry.secondNumber = icon;
            return entry;
        }

        static void Reset()
        {
            ControllerProbe.Reset();
            LoginFormExit.Leave();
            GameScreen.listRequests = null;
            GameScreen.mapRequests = null;
            GameScreen.gameRequests = null;
            GameScreen.selectedObject = null;
            GameSettings.GameMode = 9;
            GameCharacter player = new GameCharacter();
            player.id = 7;
            player.name = "Me";
            player.SetPosition(100, 100);
            GameSettings.Player = player;
            GameController.MessageBox.SetMode(MessageBox.Closed);
            GameController.ActiveDialog = null;
            GameController.OverlayPanel = null;
            GameDataCache.ResetForTests();
            DataTemplate[] records = new DataTemplate[14];
            records[10] = Record(10, 10);
            records[11] = Record(11, 20);
            records[12] = Record(12, 10);
            records[13] = Record(13, 40);
            GameDataCache.Templates = records;
            ImageEntry icon = new ImageEntry();
            icon.image = GameImage.Create(6, 7);
            icon.stamp = 0;
            GameDataCache.Icons.Put(GameDataCache.KeyText(3), icon);
            savedMenu = GameScreen.menuB;
            ObjectList menu = new ObjectList();
            menu.Add(QuickItem(300, 3));
            menu.Add(QuickItem(301, 4));
            GameScreen.menuB = menu;
            RadialMenuScreen.anchorObject = null;
            GameScreen.GetInstance().Show();
        }

        static void Restore()
        {
            GameScreen.menuB = savedMenu;
            GameScreen.selectedObject = null;
            // The joint request's announcement would be painted by the next test's map screen.
            GameScreen.GetInstance().announcements.Clear();
            GameScreen.GetInstance().announceTimer = 0;
            GameController.OverlayPanel = null;
            GameDataCache.ResetForTests();
            ControllerProbe.Reset();
        }

        // 0 nothing selected, 1 an idle character, 2 a character busy in a joint action.
        static void Select(int kind)
        {
            if (kind == 0)
                return;
            GameCharacter other = new GameCharacter();
            other.id = 42;
            other.name = "Ann";
            other.SetPosition(120, 100);
            if (kind == 2)
                other.pairMode = 8;
            GameScreen.selectedObject = other;
        }

        // "no box", or "box '<text>' mode <mode>" while the message box is the open dialog.
        static string Box()
        {
            MessageBox box = GameController.MessageBox;
            if (GameController.ActiveDialog != box)
                return "no box";
            string text = box.text == GameTexts.WaitingText ? "(waiting)" : "'" + box.text + "'";
            return "box " + text + " mode " + box.mode;
        }

        static string Screen()
        {
            return GameController.CurrentScreen == RadialMenuScreen.Instance ? "ring" : GameController.CurrentScreen == GameScreen.Instance ? "map" : "other";
        }

        // One case by its name (arguments as listed at each), then the separator.
        public static string Run(string name, int[] a)
        {
            Reset();
            string result = BuilderProbe.ReportThenSeparate(() => RunCase(name, a));
            Restore();
            return result;
        }

        static string RunCase(string name, int[] a)
        {
            switch (name)
            {
                // selection kind, ring menu code: the box and the screen afterwards
                case "Code":
                    Select(a[0]);
                    RadialMenuScreen.GetInstance().OnMenuItem(a[1]);
                    return Box() + " on " + Screen();
                // selection kind, slot: the player's action ring opened on the selected character,
                // the slot chosen and run through the select command
                case "Slot":
                {
                    Select(a[0]);
                    RadialMenuScreen ring = RadialMenuScreen.GetInstance();
                    ring.OpenPlayerActions();
                    if (GameController.CurrentScreen != ring)
                        return "no ring";
                    string entries = ring.items.Count() + " entries";
                    ring.selectedIndex = a[1];
                    ring.ActivateSelected();
                    return entries + " " + Box() + " on " + Screen();
                }
                // selection kind, entries listed (the secondary menu's first n): the ring that -83
                // opens, then its slot chosen (-1 none) and run through the select command
                case "Listed":
                {
                    Select(a[0]);
                    RadialMenuScreen ring = RadialMenuScreen.GetInstance();
                    ObjectList listed = new ObjectList();
                    for (int i = 0; i < a[1]; i++)
                        listed.Add(GameScreen.menuB.Get(i));
                    GameScreen.GetInstance().OnCmdM83(listed);
                    if (GameController.CurrentScreen != ring)
                        return "no ring";
                    System.Text.StringBuilder rows = new System.Text.StringBuilder();
                    for (int i = 0; i < ring.items.Count(); i++)
                    {
                        ListedIconRow row = ring.items.Get(i) as ListedIconRow;
                        rows.Append(row == null ? "other" : "'" + row.Label + "' icon " + row.iconId).Append(i + 1 < ring.items.Count() ? ", " : "");
                    }
                    if (a[2] >= 0)
                    {
                        ring.selectedIndex = a[2];
                        ring.ActivateSelected();
                    }
                    return rows + " | " + Box() + " on " + Screen();
                }
                // selection kind, quick item (0 or 1): its action run directly
                case "QuickItem":
                {
                    Select(a[0]);
                    new UseQuickItemAction((MenuEntry)GameScreen.menuB.Get(a[1])).Run();
                    return Box();
                }
                // the three texts (0 empty, n "vn"): the form opened, filled and confirmed by its
                // confirm command
                case "Form":
                {
                    InputDialog dialog = InputDialog.GetInstance();
                    // Another caller's focus stays with the shared dialog.
                    dialog.focusIndex = 2;
                    GameScreen.GetInstance().OpenInputForm();
                    string opened = DescribeForm(dialog);
                    for (int i = 0; i < 3; i++)
                        dialog.fields[i].Text = a[i] == 0 ? "" : "v" + a[i];
                    dialog.MiddleCommand.Execute();
                    return opened + " | " + Box() + " panel " + (GameController.OverlayPanel == dialog ? "open" : GameController.OverlayPanel == null ? "closed" : "other");
                }
            }
            throw new ArgumentException("no case " + name);
        }

        // The open form: the panel, its title, and per field its mode, input line, keyboard
        // flag, focus and whether its keyboard action checks this form.
        static string DescribeForm(InputDialog dialog)
        {
            StringBuilder text = new StringBuilder();
            text.Append(GameController.OverlayPanel == dialog ? "panel" : "no panel").Append(" '").Append(dialog.title).Append("'");
            for (int i = 0; i < dialog.fields.Length; i++)
            {
                TextField field = dialog.fields[i];
                ValueChangeSubmitAction own = field.KeyboardClosedAction as ValueChangeSubmitAction;
                text.Append(" [mode ").Append(field.InputMode).Append(" line ").Append(field.ShowInputLine).Append(" keyboard ")
                    .Append(field.KeyboardEntry).Append(" focus ").Append(field.Focused).Append(" own ")
                    .Append(own != null && own.fields == dialog.fields).Append(']');
            }
            ValueChangeSubmitAction confirm = dialog.MiddleCommand != null ? dialog.MiddleCommand.Action as ValueChangeSubmitAction : null;
            text.Append(" confirm ").Append(confirm != null && confirm.fields == dialog.fields);
            return text.ToString();
        }

        // ---- Without the peer -----------------------------------------------------------------

        static string Ids(GameCharacter character)
        {
            List<string> ids = new List<string>();
            for (int i = 0; character.items != null && i < character.items.Count(); i++)
                ids.Add(((ItemEntry)character.items.Get(i)).itemId.ToString());
            return string.Join(",", ids.ToArray());
        }

        static GameCharacter Wearing(int id, int[] worn)
        {
            GameCharacter character = new GameCharacter();
            character.id = id;
            foreach (int item in worn)
            {
                ItemEntry entry = new ItemEntry();
                entry.itemId = (short)item;
                character.AddItem(entry);
            }
            return character;
        }

        // A character wearing `worn` with the joint record `record` applied: its item ids.
        public static string PairItem(int record, int[] worn)
        {
            Reset();
            GameCharacter character = Wearing(42, worn);
            character.pairExtra = record;
            GameScreen.GetInstance().ApplyPairItem(character);
            string result = Ids(character);
            Restore();
            return result;
        }

        // The joint action's request (58 in request mode) between two characters on the map, the
        // second wearing `worn`; then the characters' updates until it is resolved: the second's
        // item ids and both pair modes.
        public static string PairRequest(int record, int[] worn)
        {
            Reset();
            GameCharacter first = Wearing(50, new int[0]);
            first.SetPosition(60, 60);
            GameCharacter second = Wearing(51, worn);
            second.SetPosition(90, 60);
            World.objects.Add(first);
            World.objects.Add(second);
            try
            {
                GameScreen.GetInstance().StartPairAction(0, 50, 51, record, 0);
                for (int i = 0; i < 20 && (first.pairMode != 0 || second.pairMode != 0); i++)
                {
                    first.Update();
                    second.Update();
                }
                return Ids(second) + " modes " + first.pairMode + "," + second.pairMode;
            }
            finally
            {
                World.objects.Remove(first);
                World.objects.Remove(second);
                Restore();
            }
        }

        // Quick item `index`'s icon drawn at (10, 20) after `steps` frame steps, with a spinner
        // sheet of 24 x scale frames: the recorded draw calls, "nothing" when none.
        public static string QuickIcon(int index, int steps)
        {
            Reset();
            int s = UiComponent.Unit;
            SpriteSheet kept = RadialMenuScreen.SpinnerSheet;
            RadialMenuScreen.SpinnerSheet = new SpriteSheet(GameImage.Create(24 * s, 72 * s), 24 * s, 24 * s);
            try
            {
                QuickItemEntry entry = new QuickItemEntry((MenuEntry)GameScreen.menuB.Get(index));
                for (int i = 0; i < steps; i++)
                    entry.Update();
                ActionRowRecording recording = new ActionRowRecording();
                DrawSurface surface = new DrawSurface();
                surface.Recorder = recording;
                entry.DrawIcon(surface, 10, 20);
                return recording.Lines.Count == 0 ? "nothing" : string.Join(" | ", recording.Lines.ToArray()) + " step " + entry.spinnerStep;
            }
            finally
            {
                RadialMenuScreen.SpinnerSheet = kept;
                Restore();
            }
        }
    }
}
