using System.Collections.Generic;
using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace GameTests
{
    // A grid entry of the tests: it counts its paints, logs its runs, and, while selected, fills
    // the description with its lines.
    public class GridEntry : SoftCommand
    {
        public static int paints;
        public static List<string> runs = new List<string>();
        public int index;
        public int lineCount = 1;

        public GridEntry(int index) : base("Entry " + index, (sbyte)(10 + index % 100))
        {
            this.index = index;
            Action = new GridEntryAction(this);
        }

        public override void Paint(DrawSurface surface, int x, int y)
        {
            paints++;
        }

        public override void Update()
        {
            if (index != TextListScreen.selected)
                return;
            TextListScreen.ClearLines();
            for (int i = 0; i < lineCount; i++)
                TextListScreen.AddLine(i == 0 ? Label : Label + " line " + i);
        }
    }

    public class GridEntryAction : IUiAction
    {
        readonly GridEntry entry;
        public GridEntryAction(GridEntry entry) { this.entry = entry; }
        public void Run() { GridEntry.runs.Add(entry.Label + " q" + TextListScreen.quantity); }
    }

    // The grid screen, the scroll bar, the popup and layout operations of the painters and the
    // small records in the tests' engine at either display scale (MenuProbe's screen, painter and
    // recording fonts; the layout values the painters' relayout would set). Each call starts from
    // a fresh screen over a plain screen beneath.
    public static class TextListProbe
    {
        public static MenuTestScreen beneath = new MenuTestScreen();
        public static SoftCommand[] tabCommandsMade = new SoftCommand[3];
        public static string LastFailure = "";

        public static UiPainter UseScale(int scale)
        {
            UiPainter painter = MenuProbe.UseScale(scale);
            painter.ApplyScaleMetrics();
            // The device's landscape screen, 480 x 320 per scale unit.
            GameController.ScreenWidth = 480 * scale;
            GameController.ScreenHeight = GameController.FullHeight = 320 * scale;
            GameController.CenterX = GameController.ScreenWidth / 2;
            UiComponent.LayoutValueB = 0;
            ScreenBase.BarInset = scale == 2 ? 64 : 40;
            ScreenBase.softButtonWidth = scale == 2 ? 175 : 88;
            GameController.BottomBarHeight = scale == 2 ? 80 : 50;
            UiComponent.FontHeight3 = (sbyte)(scale == 2 ? 30 : 15);
            UiComponent.FontHeight8 = (sbyte)(scale == 2 ? 24 : 12);
            GameController.Font1 = new RecordingFont(1);
            GameController.Font6 = new RecordingFont(6);
            GameController.ScrollView = new ScrollView();
            GameController.Guide = null;
            if (GameSettings.Player == null)
                GameSettings.Player = new GameCharacter();
            return painter;
        }

        // The values the screen reads, in this order: scale, top margin, bar margin, screen
        // width, content height, half width, bar inset, Font3 and Font8 line heights, arrow bar
        // height, resource set, command button height, Font0 line height, strip height, soft
        // button width, Font10 line height, bottom bar height.
        public static int[] Inputs(int scale)
        {
            UseScale(scale);
            Fresh();
            ListMenu.GetInstance().Open("x", 100, 100, 1, 0, new string[] { "x" });
            return new int[] { UiComponent.Unit, UiComponent.LayoutValueA, UiComponent.LayoutValueB, GameController.ScreenWidth,
                GameController.ScreenHeight, GameController.CenterX, ScreenBase.BarInset, UiComponent.FontHeight3, UiComponent.FontHeight8,
                MessageBox.ArrowBarHeight, GameController.ResourceSet, UiComponent.CommandBarHeight, UiComponent.FontHeight0,
                ListMenu.stripHeight, ScreenBase.softButtonWidth, GameController.Font10.LineHeight(), GameController.BottomBarHeight };
        }

        static void Fresh()
        {
            // No keyboard left open by an earlier test (the chat panel's, the login form's): the
            // strip menu centres above a visible one.
            ChatInputPanel.ResetForTests();
            if (TextField.Keyboard != null)
                TextField.Keyboard.active = false;
            TextField.Keyboard = null;
            TextField.Shared = null;
            TextListScreen.Instance = null;
            TextListScreen.tab = TextListScreen.selected = TextListScreen.quantity = 0;
            TextListScreen.popupOpen = TextListScreen.wideMode = TextListScreen.pagedScroll = false;
            TextListScreen.popupCloseCountdown = 0;
            TextListScreen.lines = new ObjectList();
            TextListScreen.previousScreen = null;
            GridEntry.paints = 0;
            GridEntry.runs.Clear();
            GameController.CurrentScreen = beneath;
            ListMenu.Instance = null;
            ListMenu.currentOffset = ListMenu.targetOffset = 0;
        }

        static ObjectList Entries(int n)
        {
            if (n < 0)
                return null;
            ObjectList list = new ObjectList();
            for (int i = 0; i < n; i++)
                list.Add(new GridEntry(i));
            return list;
        }

        // Opens the grid the way its callers do: tabs of the given entry counts (-1: no entry
        // list), a fallback per tab when withFallbacks, a command for each tab, Show; wide mode
        // and paging then switched on when asked and laid out again.
        public static TextListScreen Open(int scale, int[] counts, bool compact, bool wide, bool paged, bool withFallbacks)
        {
            return Open(scale, counts, compact, wide, paged, withFallbacks, 0, 0);
        }

        // The same on a screen of width x height (0: the landscape default).
        public static TextListScreen Open(int scale, int[] counts, bool compact, bool wide, bool paged, bool withFallbacks, int width, int height)
        {
            UseScale(scale);
            if (width > 0)
            {
                GameController.ScreenWidth = width;
                GameController.ScreenHeight = GameController.FullHeight = height;
                GameController.CenterX = width / 2;
            }
            Fresh();
            TextListScreen screen = TextListScreen.GetInstance();
            screen.ClearSoftCommands();
            screen.compact = compact;
            ObjectList[] entries = new ObjectList[counts.Length];
            string[] labels = new string[counts.Length];
            ObjectList fallbacks = withFallbacks ? new ObjectList() : null;
            for (int t = 0; t < counts.Length; t++)
            {
                entries[t] = Entries(counts[t]);
                labels[t] = "Tab " + t;
                if (fallbacks != null)
                    fallbacks.Add(new SoftCommand("Fallback " + t, (sbyte)(50 + t)));
            }
            screen.OpenList(labels, entries, fallbacks);
            for (int t = 0; t < counts.Length; t++)
            {
                tabCommandsMade[t] = new SoftCommand("Tab command " + t, (sbyte)(60 + t));
                screen.SetTabCommand(tabCommandsMade[t], t);
            }
            screen.Show();
            if (wide || paged)
            {
                TextListScreen.wideMode = wide;
                TextListScreen.pagedScroll = paged;
                screen.Relayout();
            }
            return screen;
        }

        // rows, visible rows, columns, cell size, panel width, height, x, y, popup height, the
        // scroll view's content width and height, view width and height, x and y, its item count
        // (tag) and page snap, the header height, the right command's id (-1 none).
        public static int[] Layout(int scale, int n, int compact, int wide, int paged)
        {
            TextListScreen screen = Open(scale, new int[] { n }, compact != 0, wide != 0, paged != 0, false);
            ScrollView v = GameController.ScrollView;
            return new int[] { TextListScreen.rows, TextListScreen.visibleRows, TextListScreen.columns, TextListScreen.cellSize,
                TextListScreen.panelWidth, TextListScreen.panelHeight, TextListScreen.panelX, TextListScreen.panelY, TextListScreen.popupHeight,
                v.contentWidth, v.contentHeight, v.viewWidth, v.viewHeight, v.originX, v.originY, v.tag, v.pageSnap ? 1 : 0,
                TextListScreen.headerHeight, screen.RightCommand != null ? screen.RightCommand.Id : -1 };
        }

        // ComputeMetrics again after a new screen size (content height h): panel width, height,
        // x, y.
        public static int[] Metrics(int scale, int h)
        {
            Open(scale, new int[] { 5 }, false, false, false, false);
            GameController.ScreenHeight = h;
            TextListScreen.ComputeMetrics();
            return new int[] { TextListScreen.panelWidth, TextListScreen.panelHeight, TextListScreen.panelX, TextListScreen.panelY };
        }

        static string Describe(SoftCommand c)
        {
            return c == null ? "null" : c.Label;
        }

        // Two tabs of 14 and 7 entries: the reports of the scroll view as (index, released)
        // pairs; after each: "<selected> <right> / <left> runs=<runs>".
        public static string[] Reports(int scale, int[] pairs)
        {
            TextListScreen screen = Open(scale, new int[] { 14, 7 }, false, false, false, true);
            List<string> result = new List<string>();
            for (int i = 0; i + 1 < pairs.Length; i += 2)
            {
                screen.SetScrollOffset(pairs[i], pairs[i + 1] != 0);
                result.Add(TextListScreen.selected + " " + Describe(screen.RightCommand) + " / " + Describe(screen.LeftCommand) +
                           " runs=" + string.Join(",", GridEntry.runs.ToArray()));
            }
            return result.ToArray();
        }

        // The shared scroll view driven as the controller drives it: a press at (x, y) held for
        // `frames` frames then released, the screen's input step and the view's in each frame.
        // Then "<selected> <right> runs=<runs> dragging=<0|1>".
        public static string Touch(int scale, int x, int y, int frames, int popup)
        {
            TextListScreen screen = Open(scale, new int[] { 14 }, false, false, false, false);
            if (popup != 0)
            {
                FillTables();
                TextListScreen.OpenQuantityPopup();
            }
            for (int f = 0; f <= frames; f++)
            {
                GameController.PointerX = x;
                GameController.PointerY = y;
                if (f == 0)
                {
                    GameController.PressX = x;
                    GameController.PressY = y;
                    GameController.PointerPressed = true;
                }
                GameController.PointerHeld = f < frames;
                GameController.PointerReleased = f == frames;
                Frame(screen);
            }
            GameController.PointerHeld = false;
            for (int f = 0; f < 10; f++)
                Frame(screen);
            return TextListScreen.selected + " " + Describe(screen.RightCommand) + " runs=" + string.Join(",", GridEntry.runs.ToArray()) +
                   " dragging=" + (screen.dragging ? 1 : 0);
        }

        static void Frame(TextListScreen screen)
        {
            screen.Update();
            if (GameController.ScrollView.active)
                GameController.ScrollView.Animate();
            screen.ProcessInput();
            if (GameController.ScrollView.active)
                GameController.ScrollView.HandleInput();
            GameController.PointerPressed = false;
            GameController.PointerReleased = false;
        }

        // Three tabs; the tab and selection after each step of MoveSelection (a selection of 3
        // is made first each time).
        public static int[] Moves(int scale, int[] steps)
        {
            TextListScreen screen = Open(scale, new int[] { 6, 7, 8 }, false, false, false, false);
            List<int> result = new List<int>();
            foreach (int step in steps)
            {
                screen.SetScrollOffset(3, false);
                screen.MoveSelection(step);
                result.Add(TextListScreen.tab);
                result.Add(TextListScreen.selected);
            }
            return result.ToArray();
        }

        // Item table prices (first, second) per entry and offer prices; ChangeQuantity steps on
        // tab `tab` from quantity start: "<quantity> <priceText>" per step, then the popup width.
        public static string[] Quantities(int scale, int tab, int start, int[] steps)
        {
            TextListScreen screen = Open(scale, new int[] { 5, 5 }, false, false, false, false);
            FillTables();
            TextListScreen.tab = tab;
            screen.Relayout();
            TextListScreen.selected = 2;
            TextListScreen.quantity = start;
            TextListScreen.OpenQuantityPopup();
            List<string> result = new List<string>();
            foreach (int step in steps)
            {
                screen.ChangeQuantity(step);
                result.Add(TextListScreen.quantity + " " + TextListScreen.priceText);
            }
            result.Add(TextListScreen.popupWidth.ToString());
            return result.ToArray();
        }

        // Items 0..4 with prices (10 i + 1, i) and offers 0..4 with (i + 1, 100 i).
        public static void FillTables()
        {
            MapObjectType[] items = new MapObjectType[5];
            KeyedEntry[] offers = new KeyedEntry[5];
            for (int i = 0; i < 5; i++)
            {
                items[i] = new MapObjectType();
                items[i].id = (short)(i + 1);
                items[i].extra[0] = (short)(10 * i + 1);
                items[i].extra[1] = (short)i;
                offers[i] = new KeyedEntry();
                offers[i].value[0] = i + 1;
                offers[i].value[1] = 100 * i;
            }
            DataTables.Items = items;
            DataTables.KeyedEntries = offers;
        }

        public static string FormatAmounts(int a, int b) { return GameController.FormatAmounts(a, b); }

        // The item tables filled from the server's catalogue table (56, through the dispatcher
        // and the item handler), then the grid with two tabs of five: entry `selected` of tab
        // `tab` at `quantity`: "<types> <offers> <priceText>".
        public static string PricesFromServer(int scale, sbyte[] body, int tab, int selected, int quantity)
        {
            TextListScreen screen = Open(scale, new int[] { 5, 5 }, false, false, false, false);
            DataTables.ResetForTests();
            ItemMessageHandler.Install();
            MessageDispatcher.GetInstance().HandleMessage(new NetMessage(56, body));
            MessageDispatcher.GetInstance().SubHandler = null;
            TextListScreen.tab = tab;
            screen.Relayout();
            TextListScreen.selected = selected;
            screen.RefreshSelection();
            TextListScreen.quantity = quantity;
            TextListScreen.OpenQuantityPopup();
            return DataTables.Items.Length + " " + DataTables.KeyedEntries.Length + " " + TextListScreen.priceText;
        }

        // Close with the popup open, then again: "<current is grid> <popup open>" after each;
        // then the popup closed by its countdown: the frames until it closed (-1 never).
        public static int[] Closing(int scale)
        {
            TextListScreen screen = Open(scale, new int[] { 14 }, false, false, false, false);
            FillTables();
            List<int> result = new List<int>();
            TextListScreen.OpenQuantityPopup();
            screen.Close();
            result.Add(GameController.CurrentScreen == screen ? 1 : 0);
            result.Add(TextListScreen.popupOpen ? 1 : 0);
            screen.Close();
            result.Add(GameController.CurrentScreen == screen ? 1 : 0);
            result.Add(GameController.CurrentScreen == beneath ? 1 : 0);
            result.Add(GameController.ScrollView.active ? 1 : 0);
            result.Add(screen.RightCommand == null ? 1 : 0);
            return result.ToArray();
        }

        // The popup open on cell `selected` of 14 entries; a press at (x, y) for one frame through
        // the screen's input step, then frames without touches: "<quantity> <minusFlash>
        // <plusFlash> <countdown> <popupOpen> <pressPending after the painter> runs=<runs>" and
        // the frames after which the popup closed (-1 never, of 10).
        public static string Press(int scale, int selected, int quantity, int x, int y)
        {
            TextListScreen screen = Open(scale, new int[] { 14 }, false, false, false, false);
            FillTables();
            DataTables.Items = Repeat(DataTables.Items, 14);
            TextListScreen.selected = selected;
            screen.RefreshSelection();
            TextListScreen.quantity = quantity;
            TextListScreen.OpenQuantityPopup();
            GameController.PointerX = GameController.PressX = x;
            GameController.PointerY = GameController.PressY = y;
            GameController.PointerPressed = true;
            GameController.PointerHeld = true;
            GameController.PointerReleased = false;
            GameController.Painter.HandleTextListInput(TextListScreen.cellSize, TextListScreen.selected, TextListScreen.panelX,
                                                       TextListScreen.panelY, TextListScreen.columns, TextListScreen.popupWidth,
                                                       TextListScreen.popupHeight);
            bool pending = GameController.PointerPressed;
            string state = TextListScreen.quantity + " " + screen.minusFlash + " " + screen.plusFlash + " " + TextListScreen.popupCloseCountdown + " " +
                           (TextListScreen.popupOpen ? 1 : 0) + " " + (pending ? 1 : 0) + " runs=" + string.Join(",", GridEntry.runs.ToArray());
            GameController.PointerPressed = GameController.PointerHeld = false;
            int closedAfter = -1;
            for (int f = 1; f <= 10 && closedAfter < 0; f++)
            {
                screen.ProcessInput();
                if (!TextListScreen.popupOpen)
                    closedAfter = f;
            }
            return state + " closed=" + closedAfter;
        }

        static MapObjectType[] Repeat(MapObjectType[] items, int n)
        {
            MapObjectType[] result = new MapObjectType[n];
            for (int i = 0; i < n; i++)
                result[i] = items[i % items.Length];
            return result;
        }

        // The popup's drawing through a recording surface: the rows (SurfaceRecording), and the
        // texts of the text rows in order.
        public static SurfaceRecording lastRecording;

        public static int[] PopupRows(int scale, int selected, int columns, int panelX, int popupWidth, int tab, int quantity, int minus, int plus)
        {
            UiPainter painter = UseScale(scale);
            DataTables.ResetForTests();
            DrawSurface surface = new DrawSurface();
            SurfaceRecording recording = new SurfaceRecording();
            recording.pictures = painter.pictures;
            surface.Recorder = recording;
            UseRecording(recording);
            lastRecording = recording;
            LastFailure = "";
            try
            {
                painter.DrawQuantityPopup(surface, selected, columns, 45 * scale, popupWidth, panelX, 120 * scale, tab, quantity, "price", minus, plus);
            }
            catch (System.Exception failure)
            {
                LastFailure = failure.GetType().Name + ": " + failure.Message;
            }
            UseRecording(null);
            return recording.rows.ToArray();
        }

        public static string[] LastTexts()
        {
            List<string> texts = new List<string>();
            foreach (string t in lastRecording.texts)
                if (t != null)
                    texts.Add(t);
            return texts.ToArray();
        }

        // The clip of every text row: on, x, y, width, height, translate x.
        public static int[] LastTextClips() { return lastRecording.textClips.ToArray(); }

        static void UseRecording(SurfaceRecording recording)
        {
            foreach (UiFont font in new UiFont[] { GameController.Font0, GameController.Font1, GameController.Font2, GameController.Font10 })
            {
                RecordingFont r = font as RecordingFont;
                if (r != null)
                {
                    // Recorded texts are not drawn: these calls run outside the GUI pass.
                    r.recording = recording;
                    r.draw = recording == null;
                }
            }
        }

        // DrawCurrencyLine at (x, y) with the player's amounts: the recorded rows.
        public static int[] CurrencyRows(int scale, int a0, int a2, int x, int y)
        {
            UiPainter painter = UseScale(scale);
            Fresh();
            TextListScreen.GetInstance();
            GameSettings.Player.counters = new int[] { a0, -1, a2 };
            DrawSurface surface = new DrawSurface();
            SurfaceRecording recording = new SurfaceRecording();
            recording.pictures = painter.pictures;
            surface.Recorder = recording;
            UseRecording(recording);
            lastRecording = recording;
            painter.DrawCurrencyLine(surface, x, y);
            UseRecording(null);
            return recording.rows.ToArray();
        }

        public static int[] CurrencyIconSizes()
        {
            return new int[] { TextListScreen.currencyIconA.width, TextListScreen.currencyIconA.height, TextListScreen.currencyIconB.width,
                               TextListScreen.currencyIconB.height };
        }

        // One frame of the grid's paint through a recording surface; the rows.
        public static int[] PaintRows(int scale, int n, int selected, int popup, int wide, int secondsAgo, int lineCount, float scrollY, int amount0,
                                      int width, int height)
        {
            TextListScreen screen = Open(scale, new int[] { n }, false, wide != 0, false, false, width, height);
            FillTables();
            DataTables.Items = Repeat(DataTables.Items, System.Math.Max(n, 1));
            GameSettings.Player.counters = new int[] { amount0, -1, 7 };
            ObjectList entries = screen.tabEntries[0];
            for (int i = 0; i < entries.Count(); i++)
                ((GridEntry)entries.Get(i)).lineCount = lineCount;
            TextListScreen.selected = selected;
            screen.RefreshSelection();
            screen.Update();
            screen.selectedAt = GameController.NowSeconds() - secondsAgo;
            ScrollView.shownScrollY = scrollY;
            if (popup != 0)
                TextListScreen.OpenQuantityPopup();
            GridEntry.paints = 0;
            DrawSurface surface = new DrawSurface();
            SurfaceRecording recording = new SurfaceRecording();
            recording.pictures = ((UiPainter)GameController.Painter).pictures;
            surface.Recorder = recording;
            UseRecording(recording);
            lastRecording = recording;
            LastFailure = "";
            try
            {
                screen.Paint(surface);
            }
            catch (System.Exception failure)
            {
                LastFailure = failure.GetType().Name + ": " + failure.Message;
            }
            UseRecording(null);
            return recording.rows.ToArray();
        }

        public static int Paints() { return GridEntry.paints; }

        // After PaintRows: panel x, y, width, height, the view's x and y, columns, rows, visible
        // rows, tooltip width, tooltip line spacing, the last failure's length (0: none).
        public static int[] State()
        {
            ScrollView v = GameController.ScrollView;
            return new int[] { TextListScreen.panelX, TextListScreen.panelY, TextListScreen.panelWidth, TextListScreen.panelHeight, v.originX, v.originY,
                TextListScreen.columns, TextListScreen.rows, TextListScreen.visibleRows, TextListScreen.GetInstance().tooltipWidth,
                TextListScreen.lineHeight, LastFailure.Length };
        }

        // The tooltip's place for the last PaintRows: its panel's top-left is the first text's
        // clip (x, y) relative to the grid; -9999 when no tooltip text was drawn.
        public static int[] TooltipBox()
        {
            int width = TextListScreen.GetInstance().tooltipWidth;
            for (int i = 0, t = 0; i < lastRecording.texts.Count; i++)
            {
                if (lastRecording.texts[i] == null)
                    continue;
                int[] c = lastRecording.textClips.GetRange(6 * t, 6).ToArray();
                t++;
                if (lastRecording.texts[i].StartsWith("Entry ") && c[0] == 1 && c[3] == width)
                    return new int[] { c[1], c[2], c[3], c[4] };
            }
            return new int[] { -9999, -9999, 0, 0 };
        }

        // Relayout with a tab label list too short for the tab: "<rows> <visibleRows> <right>".
        public static string FailingRelayout(int scale)
        {
            TextListScreen screen = Open(scale, new int[] { 3, 31 }, false, false, false, false);
            TextListScreen.tabLabels = new string[] { "only" };
            TextListScreen.tab = 1;
            screen.Relayout();
            return TextListScreen.rows + " " + TextListScreen.visibleRows + " " + Describe(screen.RightCommand);
        }

        // A selection beyond the 5 entries of a tab with fallbacks: the right command, the
        // highlight's fill row (x, y, w, h) and what a report of cell 2 selects.
        public static string Beyond(int scale)
        {
            TextListScreen screen = Open(scale, new int[] { 5 }, false, false, false, true);
            TextListScreen.selected = 9;
            screen.RefreshSelection();
            string right = Describe(screen.RightCommand);
            screen.SetScrollOffset(2, false);
            return right + " then " + TextListScreen.selected + " " + Describe(screen.RightCommand);
        }

        // The popup with no price record for the selection (empty tables): what OpenQuantityPopup
        // raised, and whether the popup is then open.
        public static string MissingPrice(int scale)
        {
            Open(scale, new int[] { 5 }, false, false, false, false);
            DataTables.ResetForTests();
            try
            {
                TextListScreen.OpenQuantityPopup();
                return "none";
            }
            catch (System.Exception failure)
            {
                return failure.GetType().Name + " open=" + (TextListScreen.popupOpen ? 1 : 0);
            }
        }

        // ---- Layouts of the painters --------------------------------------------------------------

        // x, y, width, height, the three fields' x, y, width, the button point; the content
        // height below the top bar is 80 less than the screen's.
        public static int[] FormDialog(int scale, int screenHeight)
        {
            UiPainter painter = UseScale(scale);
            GameController.FullHeight = screenHeight;
            GameController.ScreenHeight = screenHeight - 80;
            KeyboardFormScreen form = new KeyboardFormScreen();
            painter.LayoutFormDialog(form);
            List<int> r = new List<int> { form.x, form.y, form.width, form.height };
            foreach (TextField f in form.fields)
            {
                r.Add(f.X);
                r.Add(f.Y);
                r.Add(f.Width);
            }
            r.Add(form.buttonX);
            r.Add(form.buttonY);
            return r.ToArray();
        }

        // The five tables' 4 x (x, y, anchor), then Font6's line height and 1 when the tables of
        // a second call are new arrays while the first call's kept their values.
        public static int[] AreaSlots(int scale, int screenHeight, int barMargin, int anchorY)
        {
            UiPainter painter = UseScale(scale);
            GameController.ScreenHeight = screenHeight;
            UiComponent.LayoutValueB = barMargin;
            MainArea.Anchor = new SlotEntry(0, anchorY);
            painter.LayoutAreaSlots();
            SlotEntry[][] tables = { MainArea.SlotTableA, MainArea.SlotTableB, MainArea.SlotTableC, MainArea.SlotTableD, MainArea.SlotTableE };
            List<int> r = new List<int>();
            foreach (SlotEntry[] t in tables)
                foreach (SlotEntry e in t)
                {
                    r.Add(e.X);
                    r.Add(e.Y);
                    r.Add(e.Value);
                }
            r.Add(GameController.Font6.LineHeight());
            int oldY = MainArea.SlotTableA[2].Y;
            GameController.ScreenHeight = screenHeight + 100;
            painter.LayoutAreaSlots();
            bool fresh = true;
            SlotEntry[][] again = { MainArea.SlotTableA, MainArea.SlotTableB, MainArea.SlotTableC, MainArea.SlotTableD, MainArea.SlotTableE };
            for (int i = 0; i < 5; i++)
                fresh &= again[i] != tables[i];
            fresh &= tables[0][2].Y == oldY && again[0][2].Y == oldY + 100;
            r.Add(fresh ? 1 : 0);
            UiComponent.LayoutValueB = 0;
            return r.ToArray();
        }

        // ---- Scroll bar ------------------------------------------------------------------------

        // SetRange, then an Update (when update is set): thumbPercent, range, positionPercent,
        // thumbOffset, hidden, shown, track, the thumb length; then the rows of a Paint at
        // (10, 20).
        public static int[] Bar(int scale, int visible, int total, int position, int update, int updPosition, int previous, int motion, int held)
        {
            UiPainter painter = UseScale(scale);
            ScrollBar.Instance = null;
            ScrollBar bar = ScrollBar.GetInstance();
            bar.SetRange(visible, total, position);
            GameController.PointerHeld = held != 0;
            if (update != 0)
                bar.Update(updPosition, previous, motion);
            GameController.PointerHeld = false;
            List<int> r = new List<int> { bar.thumbPercent, bar.range, bar.positionPercent, bar.thumbOffset, ScrollBar.hidden ? 1 : 0,
                                          ScrollBar.shown ? 1 : 0, bar.track, bar.ThumbLength() };
            DrawSurface surface = new DrawSurface();
            SurfaceRecording recording = new SurfaceRecording();
            recording.pictures = painter.pictures;
            surface.Recorder = recording;
            bar.Paint(surface, 10, 20);
            r.AddRange(recording.rows);
            return r.ToArray();
        }

        public static int[] BarSheet(int scale)
        {
            UseScale(scale);
            ScrollBar.Instance = null;
            SpriteSheet s = ScrollBar.GetInstance().thumbSheet;
            return new int[] { s.frameWidth, s.frameHeight, s.frameCount };
        }

        // ---- The guide and the screen beneath ----------------------------------------------------

        // One paint of a grid of 14 entries (no description lines) with the guide in `mode`: 0
        // none, 1 current and active, 2 current, active and finished, 3 current and not active.
        // Answers the texts drawn; the selected entry's label is drawn only by the soft keys.
        public static string[] PaintUnderGuide(int scale, int mode)
        {
            TextListScreen screen = Open(scale, new int[] { 14 }, false, false, false, false);
            bool active = TutorialGuide.Active, finished = TutorialGuide.Finished;
            UiComponent guide = GameController.Guide;
            try
            {
                GameController.Guide = mode != 0 ? new TutorialGuide() : null;
                TutorialGuide.Active = mode == 1 || mode == 2;
                TutorialGuide.Finished = mode == 2;
                ObjectList entries = screen.tabEntries[0];
                for (int i = 0; i < entries.Count(); i++)
                    ((GridEntry)entries.Get(i)).lineCount = 0;
                screen.Update();
                DrawSurface surface = new DrawSurface();
                SurfaceRecording recording = new SurfaceRecording();
                recording.pictures = ((UiPainter)GameController.Painter).pictures;
                surface.Recorder = recording;
                UseRecording(recording);
                lastRecording = recording;
                try
                {
                    screen.Paint(surface);
                }
                finally
                {
                    UseRecording(null);
                }
                return LastTexts();
            }
            finally
            {
                TutorialGuide.Active = active;
                TutorialGuide.Finished = finished;
                GameController.Guide = guide;
            }
        }

        // The screen beneath of the notification test: it keeps the codes it was given.
        public class NotifiedScreen : MenuTestScreen
        {
            public List<int> codes = new List<int>();
            public override void OnMenuItem(int code) { codes.Add(code); }
        }

        // The grid opened over a screen that keeps its notifications; the slide panel shown with
        // two entries without action (ids 14 and 15) and the second one chosen, as a player's
        // tap does. "<current is grid> codes beneath: <codes>".
        public static string NotifyBeneath(int scale)
        {
            UseScale(scale);
            Fresh();
            NotifiedScreen under = new NotifiedScreen();
            GameController.CurrentScreen = under;
            TextListScreen screen = TextListScreen.GetInstance();
            screen.ClearSoftCommands();
            ObjectList entries = new ObjectList();
            for (int i = 0; i < 3; i++)
                entries.Add(new GridEntry(i));
            screen.OpenList(new string[] { "Tab 0" }, new ObjectList[] { entries }, null);
            screen.Show();
            PopupMenu saved = GameController.PopupMenu;
            try
            {
                PopupMenu menu = new PopupMenu();
                GameController.PopupMenu = menu;
                ObjectList rows = new ObjectList();
                rows.Add(SoftCommand.CreateWithId("Clear", 14));
                rows.Add(SoftCommand.CreateWithId("Hand over", 15));
                menu.ShowSlidePanel(rows, 0);
                menu.selectedIndex = 1;
                menu.Choose();
            }
            finally
            {
                GameController.PopupMenu = saved;
            }
            string codes = string.Join(" ", under.codes.ConvertAll(c => c.ToString()).ToArray());
            return (GameController.CurrentScreen == screen ? 1 : 0) + " codes beneath: " + codes;
        }

        // ---- Records ---------------------------------------------------------------------------

        // The phases of n sites.
        public static int[] SitePhases(int n)
        {
            int[] phases = new int[n];
            for (int i = 0; i < n; i++)
                phases[i] = new OverviewSite().phase;
            return phases;
        }

        public static int[] Records()
        {
            ByteQuad q = new ByteQuad(-1, 0, 0, 7);
            ByteQuad z = new ByteQuad();
            CharacterItem item = new CharacterItem();
            int before = item.itemId;
            item.SetItemId((short)-300);
            MapObjectType type = new MapObjectType();
            NamedValuePair pair = new NamedValuePair();
            return new int[] { q.b0, q.b1, q.b2, q.b3, z.b0 + z.b1 * 2 + z.b2 * 4 + z.b3 * 8, before, item.itemId, type.extra.Length, type.extra[0], type.extra[1],
                               type.frames == null ? 1 : 0, pair.first, pair.second, pair.name == null ? 1 : 0 };
        }

        // DrawFrame(k) of a type whose frames are 10 + j, over a frame table whose region r is at
        // (r, 2r, 3 + r, 4 + r) of item image 0: the recorded region row.
        public static int[] DrawFrame(int scale, int k, int x, int y, int anchor)
        {
            UiPainter painter = UseScale(scale);
            DataTables.ResetForTests();
            FrameRegion[] table = new FrameRegion[20];
            for (int r = 0; r < 20; r++)
            {
                table[r] = new FrameRegion();
                table[r].x = (short)r;
                table[r].y = (short)(2 * r);
                table[r].width = (short)(3 + r);
                table[r].height = (short)(4 + r);
                table[r].imageId = 0;
            }
            DataTables.FrameTable = table;
            DataTables.ItemImages = new GameImage[] { painter.pictures.backdrop };
            MapObjectType type = new MapObjectType();
            type.frames = new short[8];
            for (int j = 0; j < 8; j++)
                type.frames[j] = (short)(10 + j);
            DrawSurface surface = new DrawSurface();
            SurfaceRecording recording = new SurfaceRecording();
            recording.pictures = painter.pictures;
            surface.Recorder = recording;
            type.DrawFrame(surface, k, x, y, anchor);
            DataTables.ResetForTests();
            return recording.rows.ToArray();
        }
    }
}
