using System;
using System.Text;
using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace GameTests
{
    // The scroll list screen on the host level's controller. Requests go through the shared
    // builders over the shared transport, which the test connects to the game-server peer; after
    // every case the separator frame (BuilderProbe.SeparatorCommand) marks its end. Each case
    // starts from a fresh screen with nothing cached, the recording screen current and no box.
    public static class ScrollListProbe
    {
        public static void Connect(int port)
        {
            TransportProbe.ConnectShared(port);
            // Made before the cases: its picture, missing from the tests' packs, is an error line.
            ScrollBar.GetInstance();
        }

        public static void Disconnect()
        {
            NetTransport.GetInstance().Disconnect();
        }

        public static string DefaultKey() { return ScrollListScreen.DefaultKey; }

        static void Reset()
        {
            ControllerProbe.Reset();
            LoginFormExit.Leave();
            ControllerProbe.Reset();
            OverlayScreen.IsActive = false;
            GameController.MessageBox.SetMode(MessageBox.Closed);
            GameController.ActiveDialog = null;
            GameScreen.mapRequests = null;
            GameScreen.gameRequests = null;
            GameScreen.listRequests = null;
            ScrollListScreen.Forget();
        }

        // One case by its name, then the separator: what the case reports.
        public static string Run(string name, string key, sbyte[] record, int[] a)
        {
            Reset();
            string result = BuilderProbe.ReportThenSeparate(() => RunCase(name, key, record, a));
            Reset();
            return result;
        }

        static string RunCase(string name, string key, sbyte[] record, int[] a)
        {
            ScrollListScreen screen = ScrollListScreen.GetInstance();
            switch (name)
            {
                // The record under the key, straight to LoadList.
                case "Load":
                    screen.LoadList(record, key);
                    return Describe();
                // The first a[0] bytes are a good record, loaded first under the key; the rest
                // is a second record under the same key.
                case "LoadTwo":
                {
                    sbyte[] first = new sbyte[a[0]];
                    sbyte[] second = new sbyte[record.Length - a[0]];
                    // The test's bytes arrive as an unsigned array: copied byte for byte.
                    Buffer.BlockCopy(record, 0, first, 0, first.Length);
                    Buffer.BlockCopy(record, first.Length, second, 0, second.Length);
                    screen.LoadList(first, key);
                    screen.title = "kept";
                    screen.selected = 1;
                    screen.LoadList(second, key);
                    return Describe() + " selected " + screen.selected;
                }
                // -81 with the key and the record through the dispatcher, then the current screen
                // set back; a[0..2] are the list id, kind and index a page choice asks for.
                case "Page":
                {
                    ByteWriter w = new ByteWriter();
                    w.WriteString(key);
                    w.WriteBytes(record);
                    MessageDispatcher.GetInstance().HandleMessage(new NetMessage(-81, w.ToArray()));
                    string received = "cached " + (ScrollListScreen.cache.Get(key) != null) + " " + Describe();
                    GameController.CurrentScreen = ControllerProbe.Screen;
                    new PageChoiceAction(a[2], a[0], (sbyte)a[1]).Run();
                    return received + " | again " + (GameController.CurrentScreen == screen ? "shown" : "not shown");
                }
                // Taps as the scroll view reports them: pairs of index and tapped flag.
                case "Taps":
                {
                    screen.LoadList(record, key);
                    StringBuilder text = new StringBuilder("selected");
                    for (int i = 0; i + 1 < a.Length; i += 2)
                    {
                        screen.SetScrollOffset(a[i], a[i + 1] != 0);
                        text.Append(' ').Append(screen.selected);
                    }
                    return text.ToString();
                }
                // The menu command's entries; then entry a[1] runs after the selection a[0].
                case "Menu":
                {
                    screen.LoadList(record, key);
                    if (screen.LeftCommand == null)
                        return "no menu";
                    ListMenuAction action = (ListMenuAction)screen.LeftCommand.Action;
                    ObjectList entries = action.BuildEntries();
                    StringBuilder text = new StringBuilder("'" + screen.LeftCommand.Label + "':");
                    for (int i = 0; i < entries.Count(); i++)
                        text.Append(" '").Append(((SoftCommand)entries.Get(i)).Label).Append('\'');
                    screen.selected = a[0];
                    ((SoftCommand)entries.Get(a[1])).Execute();
                    return text + " | delete mode " + screen.deleteMode;
                }
                // The own list in delete mode, scrolled to a[3]: a press at (zone x + a[0], row
                // a[1]'s middle), a release a[2] pixels lower; a[4] = 1 confirms the box.
                case "Delete":
                {
                    screen.LoadList(record, ScrollListScreen.DefaultKey);
                    screen.OnListenerCommand(2, 0);
                    ScrollView view = GameController.ScrollView;
                    ScrollView.targetScrollY = ScrollView.shownScrollY = a[3];
                    int x = view.originX + view.viewWidth - ScrollListScreen.DeleteZoneWidth + a[0];
                    int y = view.originY + a[1] * screen.rowHeight + screen.rowHeight / 2 - a[3];
                    GameController.OnPointerPressed(x, y);
                    screen.ProcessInput();
                    bool pressTaken = !GameController.PointerPressed;
                    GameController.PointerPressed = false;
                    GameController.OnPointerReleased(x, y + a[2]);
                    screen.ProcessInput();
                    bool releaseTaken = !GameController.PointerReleased;
                    GameController.PointerReleased = false;
                    bool asked = GameController.ActiveDialog == GameController.MessageBox;
                    string text = "press " + (pressTaken ? "taken" : "left") + " asked " + asked + (asked ? " '" + GameController.MessageBox.text + "'" : "") +
                                  " release " + (releaseTaken ? "taken" : "left");
                    if (asked && a[4] != 0)
                        GameController.MessageBox.LeftCommand.Execute();
                    else if (asked)
                        GameController.MessageBox.RightCommand.Execute();
                    return text + " | " + Describe() + " delete mode " + screen.deleteMode;
                }
                // The own list: a[0] = 1 holds it first (received under the default key, then
                // the screen left), a[1] = 1 opens it to pick, a[2] = 1 clears the cache first.
                case "OpenOwn":
                {
                    if (a[0] != 0)
                    {
                        ScrollListScreen.ReceiveList(ScrollListScreen.DefaultKey, record);
                        screen.Hook();
                        GameController.CurrentScreen = ControllerProbe.Screen;
                    }
                    string found = "find 42 " + Name(ScrollListScreen.FindOwnCharacter(42));
                    if (a[2] != 0)
                        screen.ClearCache();
                    screen.OpenOwnList(a[1] != 0);
                    return found + " | " + Box() + " " + Describe() + " pick " + screen.pickMode + " previous " +
                           (screen.previousScreen == ControllerProbe.Screen ? "recording" : screen.previousScreen == null ? "none" : "other");
                }
                // The own list held and opened to pick; entry a[0] selected and its row command
                // run: the waiting box and the farm request of that character.
                case "PickRow":
                {
                    ScrollListScreen.ReceiveList(ScrollListScreen.DefaultKey, record);
                    screen.OpenOwnList(true);
                    screen.selected = a[0];
                    screen.rowCommand.Execute();
                    return Box();
                }
                // The map screen's main menu entry a[0].
                case "MenuItem":
                    GameScreen.GetInstance().OnMenuItem(a[0]);
                    return Box();
                // The own list received, then two taps on entry a[0]: the row command of the
                // second opens the conversation, still to come.
                case "OwnRow":
                {
                    ScreenBase before = GameController.CurrentScreen;
                    ConversationScreen.Instance = null;
                    screen.LoadList(record, ScrollListScreen.DefaultKey);
                    screen.SetScrollOffset(a[0], true);
                    screen.SetScrollOffset(a[0], true);
                    ConversationScreen conversation = ConversationScreen.Instance;
                    if (conversation == null || GameController.CurrentScreen != conversation)
                        return Describe();
                    TextBox shown = conversation.CurrentEntry;
                    return "conversation current, tab " + shown.id + " '" + shown.title + "' of " + conversation.entries.Count() +
                           (conversation.entries.Count() > 1 && conversation.GetEntry(0) == conversation.systemEntry ? " (the system tab first)" : "") +
                           ", returns to " + (conversation.returnScreen == before ? "the screen under the list" : "another screen");
                }
                // Back: the map screen current, the list dropped.
                case "Back":
                    screen.LoadList(record, key);
                    screen.OnCommand(1);
                    return "current " + (GameController.CurrentScreen == GameScreen.GetInstance() ? "map screen" : "other") + " items " +
                           (ScrollListScreen.items == null ? "null" : ScrollListScreen.items.Count().ToString()) + " scroll view active " +
                           GameController.ScrollView.active;
            }
            throw new ArgumentException("No case " + name);
        }

        static string Name(GameCharacter character)
        {
            return character == null ? "none" : "'" + character.name + "'";
        }

        static string Box()
        {
            MessageBox box = GameController.MessageBox;
            if (GameController.ActiveDialog != box)
                return "no box";
            return box.text == GameTexts.WaitingText ? "box (waiting)" : "box '" + box.text + "'";
        }

        // Mode, the entries (character: id, name, line, items; text: icon, title, text), the
        // menu and row commands, the title and whether the screen is current.
        static string Describe()
        {
            ScrollListScreen screen = ScrollListScreen.GetInstance();
            StringBuilder text = new StringBuilder("mode " + screen.mode + " [");
            ObjectList items = ScrollListScreen.items;
            for (int i = 0; items != null && i < items.Count(); i++)
            {
                if (i > 0)
                    text.Append(", ");
                GameCharacter character = items.Get(i) as GameCharacter;
                ListTextEntry entry = items.Get(i) as ListTextEntry;
                if (character != null)
                {
                    text.Append(character.id).Append(" '").Append(character.name).Append("' '").Append(character.listLine).Append("' icon ").Append(character.iconId);
                    for (int j = 0; character.items != null && j < character.items.Count(); j++)
                        text.Append(' ').Append(((ItemEntry)character.items.Get(j)).itemId);
                }
                else if (entry != null)
                {
                    text.Append(entry.iconId).Append(" '").Append(entry.title).Append("' '").Append(entry.text).Append("' ")
                        .Append(entry.visible ? "visible" : "hidden").Append(" kind ").Append(entry.kind);
                }
            }
            text.Append("] menu ").Append(screen.LeftCommand == null ? "none" : "'" + screen.LeftCommand.Label + "'");
            text.Append(" row ").Append(screen.rowCommand == null ? "none" : "'" + screen.rowCommand.Label + "'");
            text.Append(" title '").Append(screen.title).Append("' ").Append(GameController.CurrentScreen == screen ? "current" : "not current");
            text.Append(" own ").Append(ScrollListScreen.ownList == null ? "none" : ScrollListScreen.ownList.Count().ToString());
            return text.ToString();
        }
    }
}
