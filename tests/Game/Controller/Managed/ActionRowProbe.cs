using System.Text;
using System;
using System.Collections.Generic;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace GameTests
{
    // A recorder of drawing calls as lines: "colour RRGGBB", "fill x y w h", "region srcX srcY w h
    // transform x y anchor".
    public class ActionRowRecording : ISurfaceRecorder
    {
        public readonly List<string> Lines = new List<string>();

        public void SetColor(int rgb) { Lines.Add("colour " + rgb.ToString("X6")); }
        public bool FillRect(int x, int y, int width, int height) { Lines.Add("fill " + x + " " + y + " " + width + " " + height); return false; }
        public bool DrawRegion(GameImage image, float srcX, float srcY, int w, int h, int transform, int x, int y, int anchor)
        {
            Lines.Add("region " + (int)srcX + " " + (int)srcY + " " + w + " " + h + " " + transform + " " + x + " " + y + " " + anchor);
            return false;
        }
        public bool DrawTextureScaled(GameImage image, int x, int y, int width, int height, bool mirror)
        {
            Lines.Add("stretched " + x + " " + y + " " + width + " " + height);
            return false;
        }
    }

    // Font 10 of the card: records its lines, each character 6 pixels wide.
    public class CardFont : LineFont
    {
        public CardFont() : base(10) { }
        public override int MeasureString(string text) { return 6 * text.Length; }
    }

    // A painter of the host's scale that records the stat bars and the money line it is asked
    // for (re-implementing the interface's two operations) and draws neither.
    public class ActionRowPainter : UiPainter1x, IUiPainter
    {
        public readonly List<string> Lines = new List<string>();

        public new void DrawProgressBar(DrawSurface surface, string label, int cx, int y, int percent)
        {
            Lines.Add("bar '" + label + "' " + cx + " " + y + " " + percent);
        }

        public new void DrawCurrencyLine(DrawSurface surface, int x, int y)
        {
            Lines.Add("money " + x + " " + y);
        }
    }

    // The in-game actions and list rows on the host level's controller. Requests go through the
    // shared builders over the shared transport, which the test connects to the game-server
    // peer; after every case the separator frame (BuilderProbe.SeparatorCommand) marks its end.
    // The player has id 7 and stands at (100, 100) in game mode 9; the selectable character has
    // id 42. The data records: 5 (kind 0, link -1, level 3, prices 120 / 0), 10 (kind 0), 11
    // (kind 40), 12 (kind 20), 13 (kind 5, link 5), 14 (kind 0, link -2); icon 3 has arrived.
    public static class ActionRowProbe
    {
        static readonly List<string> log = new List<string>();

        public static void Connect(int port)
        {
            TransportProbe.ConnectShared(port);
        }

        public static void Disconnect()
        {
            NetTransport.GetInstance().Disconnect();
        }

        static MapLabel Label(short id, int kind, int link, int level, int priceA, int priceB, string name)
        {
            MapLabel label = new MapLabel();
            label.id = id;
            label.layer = (sbyte)kind;
            label.kind = (short)link;
            label.byteD = (sbyte)level;
            label.valuePair[0] = priceA;
            label.valuePair[1] = priceB;
            label.name = name;
            // Frame 0 of every record is the frame region 1 of image 1, offset (2, -3).
            label.iconIds[0] = 1;
            label.offsetsX[0] = 2;
            label.offsetsY[0] = -3;
            return label;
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
            player.SetBalance(900);
            GameSettings.Player = player;
            GameSettings.LayoutBox = new SevenByteRecord();
            GameController.MessageBox.SetMode(MessageBox.Closed);
            GameController.ActiveDialog = null;
            GameController.OverlayPanel = null;
            World.modeFlag = 0;
            RadialMenuScreen.showListsOnReply = false;
            ScrollListScreen.Instance = null;
            GameDataCache.ResetForTests();
            DataTemplate[] records = new DataTemplate[15];
            records[0] = Label(0, 0, -1, 0, 0, 0, "Body");
            records[5] = Label(5, 0, -1, 3, 120, 0, "Lamp");
            records[10] = Label(10, 0, -1, 1, 10, 0, "Cap");
            records[11] = Label(11, 40, -1, 1, 10, 0, "Boots");
            records[12] = Label(12, 20, -1, 1, 10, 0, "Coat");
            records[13] = Label(13, 5, 5, 9, 10, 0, "Lamp copy");
            records[14] = Label(14, 0, -2, 4, 10, 0, "Unlisted");
            GameDataCache.Templates = records;
            // The object kinds of records 5 and 10 (the data cache's fourth record list).
            foreach (short id in new short[] { 5, 10 })
            {
                MarkerEntry kind = new MarkerEntry();
                kind.id = id;
                kind.name = id == 5 ? "Market" : "Harbour";
                GameDataCache.ObjectKinds.Add(kind);
            }
            FrameRegion region = new FrameRegion();
            region.id = 1;
            region.imageId = 1;
            region.width = 4;
            region.height = 5;
            GameDataCache.Frames = new FrameRegion[] { null, region };
            ImageRecord image = new ImageRecord();
            image.id = 1;
            image.image = GameImage.Create(8, 8);
            GameDataCache.Images.Put(GameDataCache.KeyText(1), image);
            // Icon 3 has arrived (6 x 7).
            ImageEntry icon = new ImageEntry();
            icon.image = GameImage.Create(6, 7);
            icon.stamp = 0;
            GameDataCache.Icons.Put(GameDataCache.KeyText(3), icon);
            TextListScreen.selected = 0;
            TextListScreen.linesWanted = false;
            TextListScreen.lines.Clear();
            GameScreen.GetInstance().Show();
            log.Clear();
        }

        static void Restore()
        {
            ScrollListScreen.Instance = null;
            GameDataCache.ResetForTests();
            TextListScreen.lines.Clear();
            TextListScreen.linesWanted = false;
            ControllerProbe.Reset();
        }

        static GameCharacter Selectable()
        {
            GameCharacter other = new GameCharacter();
            other.id = 42;
            other.name = "Ann";
            return other;
        }

        static MenuEntry Entry(int code)
        {
            MenuEntry entry = new MenuEntry();
            entry.label = "Entry";
            entry.number = code;
            return entry;
        }

        static ObjectList Items(params int[] ids)
        {
            ObjectList items = new ObjectList();
            foreach (int id in ids)
            {
                ItemEntry entry = new ItemEntry();
                entry.itemId = (short)id;
                items.Add(entry);
            }
            return items;
        }

        static string Ids(ObjectList items)
        {
            List<string> ids = new List<string>();
            for (int i = 0; i < items.Count(); i++)
                ids.Add(((ItemEntry)items.Get(i)).itemId.ToString());
            return string.Join(",", ids.ToArray());
        }

        // "no box", or "box '<text>' mode <mode>" while the message box is the open dialog
        // ("(waiting)" for the game's waiting text).
        static string Box()
        {
            MessageBox box = GameController.MessageBox;
            if (GameController.ActiveDialog != box)
                return "no box";
            string text = box.text == GameTexts.WaitingText ? "(waiting)" : "'" + box.text + "'";
            return "box " + text + " mode " + box.mode;
        }

        // The box's confirm (its left command), as the player's choice.
        static void Confirm()
        {
            GameController.MessageBox.LeftCommand.Execute();
        }

        static string Text(int n)
        {
            return n == 0 ? "" : "v" + n;
        }

        static TextField[] Fields(int[] a)
        {
            TextField[] fields = new TextField[3];
            for (int i = 0; i < 3; i++)
            {
                fields[i] = new TextField();
                fields[i].Text = Text(a[i]);
            }
            return fields;
        }

        // One action case by its name (arguments as listed at each), then the separator: what
        // the case reports (the box, lists, a failure naming what is still to come).
        public static string Run(string name, int[] a)
        {
            Reset();
            string result = BuilderProbe.ReportThenSeparate(() => RunCase(name, a));
            Restore();
            return result;
        }

        // The player wears the item ids of a but the last, the preview is dressed with the
        // record of the last: the preview's ids and facing, then the player's ids.
        public static string Dress(int[] a)
        {
            Reset();
            for (int i = 0; i + 1 < a.Length; i++)
            {
                ItemEntry entry = new ItemEntry();
                entry.itemId = (short)a[i];
                entry.count = 50;
                GameSettings.Player.AddItem(entry);
            }
            GameScreen.PreviewCharacter = null;
            new GameScreen().DressPreview(GameDataCache.GetInstance().GetRecord(a[a.Length - 1]));
            GameCharacter preview = GameScreen.PreviewCharacter;
            StringBuilder text = new StringBuilder();
            for (int i = 0; i < preview.items.Count(); i++)
                text.Append(((ItemEntry)preview.items.Get(i)).itemId).Append(' ');
            text.Append("facing ").Append(preview.facing).Append(" | player");
            ObjectList own = GameSettings.Player.items;
            for (int i = 0; own != null && i < own.Count(); i++)
                text.Append(' ').Append(((ItemEntry)own.Get(i)).itemId);
            Restore();
            return text.ToString();
        }

        static string RunCase(string name, int[] a)
        {
            switch (name)
            {
                // selected (0/1), ring menu code: what the ring shows afterwards
                case "RingCode":
                {
                    if (a[0] != 0) GameScreen.selectedObject = Selectable();
                    RadialMenuScreen ring = RadialMenuScreen.GetInstance();
                    RadialMenuScreen.showListsOnReply = true;
                    ring.OnMenuItem(a[1]);
                    bool open = GameController.CurrentScreen == ring;
                    string shown = Box() + " ring " + open + (open ? " entries " + ring.items.Count() : "") + " lists " + RadialMenuScreen.showListsOnReply;
                    if (open)
                        ring.Close();
                    return shown;
                }
                // selected (0/1), code
                case "SubMenu":
                    if (a[0] != 0) GameScreen.selectedObject = Selectable();
                    new SubMenuEntryAction(Entry(a[1])).Run();
                    return Box();
                // mode, index, selected, code
                case "MainMenu":
                    if (a[2] != 0) GameScreen.selectedObject = Selectable();
                    new MainMenuEntryAction(a[1], a[0], Entry(a[3])).Run();
                    return Box();
                // selected, code
                case "Listed":
                    if (a[0] != 0) GameScreen.selectedObject = Selectable();
                    new ListedEntryAction(Entry(a[1])).Run();
                    return Box();
                // sender
                case "Invite":
                    new InviteAcceptAction(a[0]).Run();
                    return Box();
                // selected, currency
                case "BuyWithCurrency":
                    if (a[0] != 0) GameScreen.selectedObject = Selectable();
                    new BuyWithCurrencyAction(GameDataCache.GetInstance().GetRecord(5), a[1]).Run();
                    return Box();
                // page, code, mode flag, selected
                case "TraderPage":
                    World.modeFlag = (sbyte)a[2];
                    if (a[3] != 0) GameScreen.selectedObject = Selectable();
                    new TraderPageAction(a[0], (sbyte)a[1]).Run();
                    return Box();
                // player state, code
                case "Shortcut":
                    GameSettings.Player.state = (sbyte)a[0];
                    new ShortcutAction((sbyte)a[1]).Run();
                    return "action " + GameSettings.Player.action;
                // position, code
                case "ActionMenu":
                    new ActionMenuAction(a[0], (sbyte)a[1]).Run();
                    return "action " + GameSettings.Player.action;
                // list screen exists (0/1), accept (1) or decline (0)
                case "Request":
                {
                    if (a[0] != 0) ScrollListScreen.Instance = ScrollListScreen.GetInstance();
                    GameCharacter sender = Selectable();
                    if (a[1] != 0)
                        new RequestAcceptAction(sender).Run();
                    else
                        new RequestDeclineAction(sender).Run();
                    return Box();
                }
                // confirm (0/1)
                case "StatsReset":
                {
                    new StatsResetPromptAction().Run();
                    string asked = Box();
                    if (a[0] != 0) Confirm();
                    return asked + " then " + Box();
                }
                // selected, holder kind, other screen, confirm; the items 10, 11 (not shown), 12
                // (a milestone), 13
                case "Discard":
                {
                    ObjectList items = Items(10, 11, 12, 13);
                    RadialMenuScreen.showListsOnReply = a.Length > 4 && a[4] == 1;
                    TextListScreen.selected = a[0];
                    new ItemDiscardPromptAction(items, a[1], a[2]).Run();
                    string asked = Box();
                    ItemDiscardAction discard = GameController.MessageBox.LeftCommand != null ? GameController.MessageBox.LeftCommand.Action as ItemDiscardAction : null;
                    if (asked == "no box" || discard == null || a[3] == 0)
                        return asked + " items " + Ids(items);
                    string refreshed = "shown again";
                    try
                    {
                        Confirm();
                    }
                    catch (NotImplementedException failure)
                    {
                        refreshed = "raised " + failure.Message;
                    }
                    if (GameController.CurrentScreen == TextListScreen.Instance && TextListScreen.tabLabels != null)
                        refreshed += " on the lists '" + string.Join("', '", TextListScreen.tabLabels) + "'";
                    return asked + " items " + Ids(items) + " visible " + Ids(discard.visibleItems) + " " + refreshed;
                }
                // holder (0 another, 1 the player), mode, record, index, confirm
                case "Use":
                {
                    ItemEntry item = (ItemEntry)Items(a[2]).Get(0);
                    new ItemUsePromptAction(a[3], a[1], item, a[0] != 0 ? 7 : 8).Run();
                    string asked = Box();
                    if (asked != "no box" && a[4] != 0) Confirm();
                    return asked + " then " + Box();
                }
                // code, confirm
                case "ShopList":
                {
                    ShopEntry entry = new ShopEntry();
                    entry.code = (short)a[0];
                    new ShopListChooseAction(entry).Run();
                    string asked = Box();
                    if (a[1] != 0) Confirm();
                    return asked + " then " + Box();
                }
                // list, kind, index; a box was up
                case "ExchangeOption":
                    GameController.ShowMessage("Offer");
                    new ExchangeOptionAction(a[0], a[1], a[2]).Run();
                    return Box();
                // kind, list, record (0: a placeholder), record id, confirm
                case "ExchangeEntry":
                {
                    DataTemplate record;
                    if (a[2] == 0)
                    {
                        MapLabel placeholder = new MapLabel();
                        placeholder.id = -1;
                        record = placeholder;
                    }
                    else
                        record = GameDataCache.GetInstance().GetRecord(a[2]);
                    new ExchangeEntryAction(record, "Trade?", (short)a[3], a[0], a[1], 4).Run();
                    string asked = Box();
                    if (asked == "no box" || a[4] == 0)
                        return asked;
                    Confirm();
                    SpinWheelScreen wheel = GameController.CurrentScreen as SpinWheelScreen;
                    string shown = wheel != null ? "wheel for " + wheel.target : "no wheel";
                    return asked + " then " + shown;
                }
                // question, kind, option
                case "Question":
                    new QuestionAnswerAction(a[0], (sbyte)a[1], a[2]).Run();
                    return Box();
                // the three texts (0 empty, n "vn"), the form's panel open
                case "Form":
                    GameController.OverlayPanel = InputDialog.GetInstance();
                    new ValueChangeSubmitAction(Fields(a)).Run();
                    return Box() + " panel " + (GameController.OverlayPanel != null ? "open" : "closed");
                // record, currency
                case "MapBuy":
                    new MapBuyAction((short)a[0], a[1]).Run();
                    return Box();
                case "RecordBuyMenu":
                    new RecordBuyMenuAction((short)a[0]).Run();
                    return Box();
                // a box was up
                // record, selected
                case "ShopItemChoose":
                    if (a.Length > 1 && a[1] != 0) GameScreen.selectedObject = Selectable();
                    GameController.ShowMessage("Offer");
                    try
                    {
                        new ShopItemChooseAction((short)a[0]).Run();
                    }
                    catch (NotImplementedException failure)
                    {
                        return Box() + " raised " + failure.Message;
                    }
                    return Box();
                // a box was up: the three do nothing, the box stays
                case "NoActions":
                    GameController.ShowMessage("Kept");
                    new CardEntryNoAction().Run();
                    new StatsEntryNoAction().Run();
                    new LoadingEntryNoAction().Run();
                    return Box();
            }
            throw new ArgumentException("no action case " + name);
        }

        // ---- Drawing --------------------------------------------------------------------------

        static DrawSurface Recording(ActionRowRecording recording)
        {
            DrawSurface surface = new DrawSurface();
            surface.Recorder = recording;
            return surface;
        }

        // A row's icon into the cell at (x, y) = (10, 20) (the ring's rows at that point), at
        // the scale; the cell is 45 x scale.
        public static string Draw(string name, int scale, int[] a)
        {
            Reset();
            int savedUnit = UiComponent.Unit;
            int savedCell = TextListScreen.cellSize;
            SpriteSheet savedIcons = PopupMenu.IconSheet;
            SpriteSheet savedBar = TextListScreen.smallIcons;
            UiComponent.Unit = scale;
            TextListScreen.cellSize = 45 * scale;
            ActionRowRecording recording = new ActionRowRecording();
            DrawSurface surface = Recording(recording);
            string result;
            try
            {
                DrawCase(name, a, surface);
                result = recording.Lines.Count == 0 ? "nothing" : string.Join(" | ", recording.Lines.ToArray());
            }
            catch (NotImplementedException failure)
            {
                result = "raised " + failure.Message;
            }
            finally
            {
                UiComponent.Unit = savedUnit;
                TextListScreen.cellSize = savedCell;
                PopupMenu.IconSheet = savedIcons;
                TextListScreen.smallIcons = savedBar;
                GameScreen.ItemSheet = null;
            }
            Restore();
            return result;
        }

        static void DrawCase(string name, int[] a, DrawSurface surface)
        {
            switch (name)
            {
                // frame, frames per column (cells of 10 x 12)
                case "Shortcut":
                    PopupMenu.IconSheet = new SpriteSheet(GameImage.Create(20, 12 * a[1]), 10, 12);
                    new ShortcutRow("Wave", a[0], null).DrawIcon(surface, 10, 20);
                    return;
                // icon, frames per column: the ring's coded entries read the same sheet
                case "RingIcon":
                    PopupMenu.IconSheet = new SpriteSheet(GameImage.Create(20, 12 * a[1]), 10, 12);
                    new RingIconEntry("Greet", 9, a[0]).DrawIcon(surface, 10, 20);
                    return;
                // wear; no record for the item, so only the bar
                case "InventoryBar":
                {
                    int s = UiComponent.Unit;
                    TextListScreen.smallIcons = new SpriteSheet(GameImage.Create(6 * s, 6 * s), 6 * s, 6 * s);
                    ItemEntry item = new ItemEntry();
                    item.itemId = 99;
                    item.count = (sbyte)a[0];
                    new InventoryItemRow("Use", null, item, 0, 0).Paint(surface, 10, 20);
                    return;
                }
                // the record with the item
                case "InventoryRecord":
                {
                    TextListScreen.smallIcons = null;
                    ItemEntry item = new ItemEntry();
                    item.itemId = (short)a[0];
                    item.count = 100;
                    new InventoryItemRow("Use", null, item, 0, 0).Paint(surface, 10, 20);
                    return;
                }
                // record id
                case "ActionMenu":
                    new ActionMenuRow((sbyte)a[0], null).DrawIcon(surface, 10, 20);
                    return;
                case "ShopRecord":
                    new ShopRecordRow("", null, GameDataCache.GetInstance().GetRecord(a[0]), 0).Paint(surface, 10, 20);
                    return;
                // frame index (an item sheet of 3 frames of 8 x 8)
                case "PricedFrame":
                    GameScreen.ItemSheet = new SpriteSheet(GameImage.Create(8, 24), 8, 8);
                    new PricedFrameRow("", null, a[0], 50, 0).Paint(surface, 10, 20);
                    return;
                // record (0 a placeholder), record id
                case "ExchangeRecord":
                {
                    DataTemplate record;
                    if (a[0] == 0)
                    {
                        MapLabel placeholder = new MapLabel();
                        placeholder.id = -1;
                        record = placeholder;
                    }
                    else
                        record = GameDataCache.GetInstance().GetRecord(a[0]);
                    new ExchangeRecordRow("", null, record, (short)a[1], 0, -1).Paint(surface, 10, 20);
                    return;
                }
                case "PreviewRecord":
                    new PreviewRecordRow("", null, GameDataCache.GetInstance().GetRecord(a[0]), 0).Paint(surface, 10, 20);
                    return;
                // icon index
                case "ShopList":
                {
                    ShopEntry entry = new ShopEntry();
                    entry.iconIndex = (short)a[0];
                    new ShopListRow("Choose", null, entry, 0).Paint(surface, 10, 20);
                    return;
                }
                case "ExchangeText":
                    new ExchangeTextRow("", null, "First", 0, (short)a[0]).Paint(surface, 10, 20);
                    return;
                case "ListedIcon":
                    new ListedIconRow("Entry", null, a[0]).DrawIcon(surface, 10, 20);
                    return;
            }
            throw new ArgumentException("no drawing case " + name);
        }

        // The stats page's bars: the seven stat bytes b0 .. b6; the page 200 x 300 with a top
        // reserve of 20, a margin of 5 and a bar picture 10 high.
        public static string Stats(int[] b)
        {
            Reset();
            ActionRowPainter painter = new ActionRowPainter();
            GameController.Painter = painter;
            int savedHeight = TextListScreen.panelHeight, savedWidth = TextListScreen.panelWidth;
            int savedReserve = ScreenBase.topReserve, savedMargin = UiComponent.LayoutValueA;
            GameImage savedBar = GameScreen.ProgressBarImage;
            TextListScreen.panelHeight = 300;
            TextListScreen.panelWidth = 200;
            ScreenBase.topReserve = 20;
            UiComponent.LayoutValueA = 5;
            GameScreen.ProgressBarImage = GameImage.Create(40, 10);
            SevenByteRecord stats = new SevenByteRecord();
            stats.b0 = (sbyte)b[0]; stats.b1 = (sbyte)b[1]; stats.b2 = (sbyte)b[2]; stats.b3 = (sbyte)b[3];
            stats.b4 = (sbyte)b[4]; stats.b5 = (sbyte)b[5]; stats.b6 = (sbyte)b[6];
            try
            {
                new CharacterStatsRow(null, new StatsEntryNoAction(), stats).Paint(Recording(new ActionRowRecording()), 99, 99);
            }
            finally
            {
                TextListScreen.panelHeight = savedHeight;
                TextListScreen.panelWidth = savedWidth;
                ScreenBase.topReserve = savedReserve;
                UiComponent.LayoutValueA = savedMargin;
                GameScreen.ProgressBarImage = savedBar;
            }
            Restore();
            return string.Join(" | ", painter.Lines.ToArray());
        }

        // The character card at the scale: "own" (the player, stat bytes 6 and 5 from a[0], a[1])
        // or "other" (another character: level a[0], percent a[1], skill a[2], a[3]); a[4] the
        // player's second amount. The page is 200 wide; font 10 records its lines.
        public static string Card(string who, int scale, int[] a)
        {
            Reset();
            ActionRowPainter painter = new ActionRowPainter();
            GameController.Painter = painter;
            int savedUnit = UiComponent.Unit, savedWidth = TextListScreen.panelWidth;
            UiFont savedFont = GameController.Font10;
            CardFont font = new CardFont();
            UiComponent.Unit = scale;
            TextListScreen.panelWidth = 200;
            GameController.Font10 = font;
            string result;
            try
            {
                GameCharacter shown = GameSettings.Player;
                if (who == "own")
                {
                    GameSettings.LayoutBox.b6 = (sbyte)a[0];
                    GameSettings.LayoutBox.b5 = (sbyte)a[1];
                }
                else
                {
                    shown = Selectable();
                    shown.level = (byte)a[0];
                    shown.levelPercent = (byte)a[1];
                    shown.listByteA = (byte)a[2];
                    shown.listByteB = (byte)a[3];
                }
                GameSettings.Player.counters[1] = a[4];
                new CharacterCardRow(null, new CardEntryNoAction(), shown, null, null).Paint(Recording(new ActionRowRecording()), 0, 0);
                result = string.Join(" | ", font.Lines.ToArray()) + " || " + string.Join(" | ", painter.Lines.ToArray());
            }
            catch (NotImplementedException failure)
            {
                result = string.Join(" | ", font.Lines.ToArray()) + " || " + string.Join(" | ", painter.Lines.ToArray()) + " raised " + failure.Message;
            }
            finally
            {
                UiComponent.Unit = savedUnit;
                TextListScreen.panelWidth = savedWidth;
                GameController.Font10 = savedFont;
            }
            Restore();
            return result;
        }

        // ---- Description lines ----------------------------------------------------------------

        // One grid screen update over the rows of `name` (index 0 and 1, or as listed) with the
        // selection at `selected` and lines wanted (a[0] != 0): the lines ("|" between), "kept"
        // when the old line stays, then whether lines are still wanted.
        public static string Details(string name, int selected, int[] a)
        {
            Reset();
            TextListScreen.lines.Clear();
            TextListScreen.AddLine("old");
            TextListScreen.selected = selected;
            TextListScreen.linesWanted = a[0] != 0;
            List<SoftCommand> rows = new List<SoftCommand>();
            GameDataCache cache = GameDataCache.GetInstance();
            switch (name)
            {
                // record of each row: a[1], a[2]
                case "ShopRecord":
                    rows.Add(new ShopRecordRow("", null, cache.GetRecord(a[1]), 0));
                    rows.Add(new ShopRecordRow("", null, cache.GetRecord(a[2]), 1));
                    break;
                // page offset a[1]
                case "PricedFrame":
                    rows.Add(new PricedFrameRow("", null, 0, 50, a[1]));
                    rows.Add(new PricedFrameRow("", null, 1, 80, a[1]));
                    break;
                // record a[1], wear a[2], note (a[3] != 0), mode a[4]
                case "Inventory":
                {
                    ItemEntry item = new ItemEntry();
                    item.itemId = (short)a[1];
                    item.count = (sbyte)a[2];
                    item.name = a[3] != 0 ? "Gift" : "";
                    rows.Add(new InventoryItemRow("Use", null, item, 0, a[4]));
                    break;
                }
                // record a[1] (0 a placeholder), record id a[2], choice a[3]
                case "ExchangeRecord":
                {
                    DataTemplate record;
                    if (a[1] == 0)
                    {
                        MapLabel placeholder = new MapLabel();
                        placeholder.id = -1;
                        record = placeholder;
                    }
                    else
                        record = cache.GetRecord(a[1]);
                    rows.Add(new ExchangeRecordRow("", null, record, (short)a[2], 0, a[3]));
                    break;
                }
                case "ShopList":
                {
                    ShopEntry entry = new ShopEntry();
                    entry.name = "Flowers";
                    entry.prices[0] = 250;
                    rows.Add(new ShopListRow("Choose", null, entry, 0));
                    break;
                }
                case "ExchangeText":
                    rows.Add(new ExchangeTextRow("", null, "First", 0, 1));
                    rows.Add(new ExchangeTextRow("", null, "Second", 1, 1));
                    break;
                case "PreviewRecord":
                    rows.Add(new PreviewRecordRow("", null, cache.GetRecord(a[1]), 0));
                    break;
                default:
                    throw new ArgumentException("no description case " + name);
            }
            string raised = "";
            try
            {
                // As the grid screen's update: every row while lines are wanted.
                for (int i = 0; i < rows.Count && TextListScreen.linesWanted; i++)
                    rows[i].Update();
            }
            catch (NotImplementedException failure)
            {
                raised = " raised " + failure.Message;
            }
            List<string> lines = new List<string>();
            for (int i = 0; i < TextListScreen.lines.Count(); i++)
                lines.Add(((TextElement)TextListScreen.lines.Get(i)).text);
            string result = string.Join("|", lines.ToArray()) + " wanted " + TextListScreen.linesWanted + raised;
            // The catalogue's money unit, whatever its wording.
            if (!string.IsNullOrEmpty(GameTexts.FirstUnit))
                result = result.Replace(GameTexts.FirstUnit, "<unit>");
            Restore();
            return result;
        }
    }
}
