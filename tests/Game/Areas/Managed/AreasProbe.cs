using System;
using System.Collections.Generic;
using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace GameTests
{
    // The game hall, the area kind and title, the options screen and the icon grid picker on the
    // host level's controller. Each call saves the controller's statics it changes and puts them
    // back, so the cases run in any order.
    public static class AreasProbe
    {
        sealed class Saved : IDisposable
        {
            readonly ScreenBase screen = GameController.CurrentScreen;
            readonly UiComponent dialog = GameController.ActiveDialog;
            readonly int width = GameController.ScreenWidth, height = GameController.ScreenHeight, full = GameController.FullHeight;
            readonly int centerX = GameController.CenterX, unit = UiComponent.Unit, mode = GameController.ClientMode;
            readonly int bar = GameController.BottomBarHeight, wait = GameController.RoomWaitFlag, top = GameController.TopOffset;
            readonly bool active = OverlayScreen.IsActive, sound = ScriptHost.NewerDevice;
            readonly ScrollView view = GameController.ScrollView;

            // The login form the game starts on keeps the keyboard's shortened layout: leave it.
            public Saved() { LoginFormExit.Leave(); }

            public void Dispose()
            {
                GameController.CurrentScreen = screen;
                GameController.ActiveDialog = dialog;
                GameController.ScreenWidth = width;
                GameController.ScreenHeight = height;
                GameController.FullHeight = full;
                GameController.CenterX = centerX;
                UiComponent.Unit = unit;
                GameController.ClientMode = mode;
                GameController.BottomBarHeight = bar;
                GameController.RoomWaitFlag = wait;
                GameController.TopOffset = top;
                OverlayScreen.IsActive = active;
                ScriptHost.NewerDevice = sound;
                GameController.ScrollView = view;
                GameController.PointerPressed = GameController.PointerReleased = GameController.PointerHeld = false;
                OverlayScreen.Forget();
                ListOverlayScreen.Forget();
                NoticeScreen.Forget();
            }
        }

        // ---- Hall ------------------------------------------------------------------------------

        // Counts the top bar's input steps.
        sealed class TopBarCountingPainter : ProbePainter
        {
            public int steps;
            public override void HandleHudButtons() { steps++; }
        }

        // How often the hall's input step hands a press to the top bar's buttons, with a guide:
        // 0 none, 1 active on the hall, 2 on the hall showing its page without being active,
        // 3 active on another screen. (A behaviour case: the first level never opens the hall
        // with a guide on it.)
        public static int HallTopBarSteps(int guideMode)
        {
            using (new Saved())
            {
                IUiPainter painter = GameController.Painter;
                UiComponent guide = GameController.Guide, owner = TutorialGuide.Owner;
                bool active = TutorialGuide.Active;
                try
                {
                    GameController.ScreenWidth = 320;
                    GameController.FullHeight = 240;
                    UiComponent.Unit = 1;
                    OverlayScreen.Forget();
                    OverlayScreen hall = OverlayScreen.GetInstance();
                    hall.Show();
                    TopBarCountingPainter counting = new TopBarCountingPainter();
                    GameController.Painter = counting;
                    GameController.Guide = guideMode == 0 ? null : new TutorialGuide();
                    TutorialGuide.Owner = guideMode == 3 ? (UiComponent)NoticeScreen.GetInstance() : hall;
                    TutorialGuide.Active = guideMode != 2;
                    GameController.OnPointerPressed(300, 5);
                    hall.ProcessInput();
                    return counting.steps;
                }
                finally
                {
                    GameController.Painter = painter;
                    GameController.Guide = guide;
                    TutorialGuide.Owner = owner;
                    TutorialGuide.Active = active;
                }
            }
        }

        // { cell width, grid x, grid y, ScrollMax, title line height, footer height before the
        // relayout } after Relayout on a screen of that width and whole height.
        public static int[] HallLayout(int width, int fullHeight, int unit, int clientMode, int footer)
        {
            using (new Saved())
            {
                GameController.ScreenWidth = width;
                GameController.FullHeight = fullHeight;
                UiComponent.Unit = unit;
                GameController.ClientMode = clientMode;
                GameController.BottomBarHeight = footer;
                OverlayScreen.Forget();
                OverlayScreen hall = OverlayScreen.GetInstance();
                hall.Relayout();
                return new int[] { hall.cellWidth, hall.gridX, hall.gridY, OverlayScreen.ScrollMax, GameController.Font1.LineHeight(), footer };
            }
        }

        // Show's effects: { IsActive, RoomWaitFlag, Moved, hall current } for a RoomWaitFlag start.
        public static int[] HallShow(int roomWait)
        {
            using (new Saved())
            {
                OverlayScreen.Forget();
                OverlayScreen.IsActive = false;
                GameController.RoomWaitFlag = roomWait;
                OverlayScreen hall = OverlayScreen.GetInstance();
                hall.Show();
                return new int[] { OverlayScreen.IsActive ? 1 : 0, GameController.RoomWaitFlag, OverlayScreen.Moved ? 1 : 0,
                                   GameController.CurrentScreen == hall ? 1 : 0 };
            }
        }

        // The five statics and the panel screen's picture after LoadSharedImages and the painter's
        // LoadSharedImages (47), after ResetSharedState, and after the painter's
        // ReleaseSharedImages (48): one "sheet selection label panel box background" line each
        // (1 set, 0 none).
        public static string[] HallSharedState()
        {
            using (new Saved())
            {
                List<string> lines = new List<string>();
                OverlayScreen.ResetSharedState();
                OverlayScreen.LoadSharedImages();
                GameController.Painter.LoadSharedImages();
                lines.Add(SharedLine());
                OverlayScreen.ResetSharedState();
                lines.Add(SharedLine());
                GameController.Painter.LoadSharedImages();
                GameController.Painter.ReleaseSharedImages();
                lines.Add(SharedLine());
                OverlayScreen.ResetSharedState();
                GameController.Painter.LoadSharedImages();
                return lines.ToArray();
            }
        }

        // The hall's label font as LoadSharedImages makes it: { font code, its font file found
        // (1) or not (0), text colour, outline colour (0xRRGGBB) }.
        public static int[] HallFont()
        {
            using (new Saved())
            {
                OverlayScreen.ResetSharedState();
                OverlayScreen.LoadSharedImages();
                GameFont font = OverlayScreen.LabelFont.font;
                return new int[] { font.fontCode, font.font != null ? 1 : 0, Rgb(font.textColor), Rgb(font.outlineColor) };
            }
        }

        static int Rgb(MirelEngine.Color c)
        {
            return ((int)(c.r * 256) << 16) | ((int)(c.g * 256) << 8) | (int)(c.b * 256);
        }

        static string SharedLine()
        {
            return B(OverlayScreen.IconSheet) + " " + B(OverlayScreen.SelectionImage) + " " + B(OverlayScreen.LabelFont) + " " +
                   B(OverlayScreen.Panel) + " " + B(OverlayScreen.HallMessageBox) + " " + B(PanelScreen.BackgroundImage);
        }

        static string B(object value) { return value != null ? "1" : "0"; }

        // A script of frames, three numbers each: kind (0 nothing, 1 press, 2 held at, 3 release),
        // x, y. Each frame runs the hall's Update, then its ProcessInput, then the pointer's
        // one-frame flags are cleared, as the controller steps a screen; y is counted from the
        // grid's first row. The hall is laid out at
        // 320 x 240, unit 1 (cells 80 wide, ScrollMax 0); a line per frame: "offset target moved
        // selected" and " enter" when the frame entered an item (the main screen's hall item set).
        public static string[] HallDrive(int[] script, int scrollMax)
        {
            using (new Saved())
            {
                GameController.ScreenWidth = 320;
                GameController.FullHeight = 240;
                UiComponent.Unit = 1;
                GameController.ClientMode = 0;
                GameController.ActiveDialog = null;
                OverlayScreen.Forget();
                OverlayScreen hall = OverlayScreen.GetInstance();
                hall.Show();
                GameController.ActiveDialog = null;
                OverlayScreen.ScrollMax = scrollMax;
                List<string> lines = new List<string>();
                for (int i = 0; i + 2 < script.Length; i += 3)
                {
                    int kind = script[i], x = script[i + 1], y = hall.gridY + script[i + 2];
                    GameScreen.HallItem = -1;
                    if (kind == 1)
                        GameController.OnPointerPressed(x, y);
                    else if (kind == 2)
                    {
                        GameController.PointerX = x;
                        GameController.PointerY = y;
                    }
                    else if (kind == 3)
                        GameController.OnPointerReleased(x, y);
                    hall.Update();
                    hall.ProcessInput();
                    GameController.PointerPressed = false;
                    GameController.PointerReleased = false;
                    GameController.ActiveDialog = null;
                    lines.Add(OverlayScreen.ScrollOffset + " " + OverlayScreen.ScrollTarget + " " + (OverlayScreen.Moved ? 1 : 0) + " " +
                              hall.selected + (GameScreen.HallItem >= 0 ? " enter " + GameScreen.HallItem : ""));
                }
                return lines.ToArray();
            }
        }

        // The fling's update: from an offset and a velocity, the offset and velocity after each of
        // n updates ("offset velocity", the velocity truncated).
        public static string[] HallFling(int offset, int velocity, int scrollMax, int n)
        {
            using (new Saved())
            {
                OverlayScreen.Forget();
                OverlayScreen hall = OverlayScreen.GetInstance();
                OverlayScreen.ScrollMax = scrollMax;
                OverlayScreen.ScrollOffset = OverlayScreen.ScrollTarget = offset;
                hall.velocity = velocity;
                List<string> lines = new List<string>();
                for (int i = 0; i < n; i++)
                {
                    hall.Update();
                    lines.Add(OverlayScreen.ScrollOffset + " " + (int)hall.velocity);
                }
                return lines.ToArray();
            }
        }

        // Connects the shared transport to the peer on that port.
        public static void Connect(int port)
        {
            TransportProbe.NameMainThread();
            // Drops what earlier cases queued on the closed transport: the peer sees only this
            // case's requests.
            NetTransport.GetInstance().Disconnect();
            NetTransport.GetInstance().SendQueue.Clear();
            NetTransport.GetInstance().Connect("127.0.0.1", port);
        }

        public static void Disconnect()
        {
            NetTransport.GetInstance().Disconnect();
        }

        // Runs the hall's command by id (0 enter the selected item, 1 leave, 2 the left key) and
        // says whether the loading box is up afterwards and what the main screen's hall item is.
        public static string HallCommand(int id, int selected)
        {
            using (new Saved())
            {
                OverlayScreen.IsActive = false;
                OverlayScreen.Forget();
                OverlayScreen hall = OverlayScreen.GetInstance();
                hall.selected = selected;
                GameScreen.HallItem = -1;
                GameController.MessageBox.SetMode(MessageBox.Closed);
                hall.OnCommand(id);
                string box = GameController.MessageBox.mode == MessageBox.Waiting ? "loading" : "no box";
                return box + " item " + GameScreen.HallItem + " leave " + OverlayScreen.LeaveRequested;
            }
        }

        // ---- Area kind and title ------------------------------------------------------------

        public static int AreaKind() { return TableListScreen.AreaKind; }

        // The title and the handlers' current area after SelectText(index) in or out of hall mode;
        // "raised <type>" when it throws.
        public static string SelectTitle(int index, bool hall)
        {
            using (new Saved())
            {
                OverlayScreen.IsActive = hall;
                AreaTextScreen.TitleText = null;
                AreaMessageHandler.CurrentArea = null;
                try
                {
                    AreaTextScreen.SelectText(index, ListArea.GetInstance());
                }
                catch (Exception failure)
                {
                    return "raised " + failure.GetType().Name;
                }
                return (AreaTextScreen.TitleText ?? "null") + " | " + (AreaMessageHandler.CurrentArea == ListArea.GetInstance() ? "area set" : "area not set");
            }
        }

        public static string[] HallNames() { return GameTexts.List301; }
        public static string[] AreaTitles() { return GameTexts.List299; }

        // ---- Options ---------------------------------------------------------------------------

        static string OptionsLine(NoticeScreen o)
        {
            string values = "";
            for (int i = 0; i < o.Values.Length; i++)
                values += (i > 0 ? "," : "") + o.Values[i];
            return "volume " + o.Volume + " values " + values;
        }

        // The slide offsets of 9 updates after a layout at that height.
        public static int[] OptionsSlide(int height)
        {
            using (new Saved())
            {
                GameController.ScreenHeight = height;
                NoticeScreen o = NoticeScreen.GetInstance();
                o.previous = null;
                o.ComputeHeight();
                int[] offsets = new int[9];
                for (int i = 0; i < 9; i++)
                {
                    o.Update();
                    offsets[i] = o.slideOffset;
                }
                return offsets;
            }
        }

        // From a volume and values, steps {delta, row} in turn: a line per step.
        public static string[] OptionsSteps(int volume, int[] values, int[] steps)
        {
            using (new Saved())
            {
                NoticeScreen o = NoticeScreen.GetInstance();
                o.Volume = volume;
                o.Values = (int[])values.Clone();
                List<string> lines = new List<string>();
                for (int i = 0; i + 1 < steps.Length; i += 2)
                {
                    o.Step(steps[i], steps[i + 1]);
                    lines.Add(OptionsLine(o) + " press " + o.pressCounters[steps[i + 1]][0] + "," + o.pressCounters[steps[i + 1]][1]);
                }
                return lines.ToArray();
            }
        }

        // A press on an arrow (row, right) at the point the screen's own geometry puts it; with
        // or without sound output. "before | after | consumed".
        public static string OptionsPress(int row, bool right, bool sound)
        {
            using (new Saved())
            {
                PlayerPrefs.DeleteKey(NoticeScreen.OptionsRecordKey);
                ScriptHost.NewerDevice = sound;
                NoticeScreen o = NoticeScreen.GetInstance();
                GameController.CurrentScreen = null;
                o.Volume = 50;
                o.Show();
                string before = OptionsLine(o);
                int s = UiComponent.Unit;
                int w = ListMenu.GetInstance().width;
                int a = o.panelX + w - w / 3;
                int cy = o.panelY + ListMenu.stripHeight + o.rowHeight / 2 + row * o.rowHeight + UiComponent.FontHeight1 / 2;
                int x = right ? a + 40 * s - 20 + 20 * s : a - 80 * s + 20 + 20 * s;
                // Low in the row's square: the rows are closer than the squares are tall, and the
                // rows above are tested first.
                cy += 18 * s;
                GameController.OnPointerPressed(x, cy);
                o.ProcessInput();
                bool consumed = !GameController.PointerPressed;
                GameController.OnPointerReleased(x, cy);
                GameController.PointerReleased = false;
                return before + " | " + OptionsLine(o) + " | " + (consumed ? "consumed" : "not consumed");
            }
        }

        // The stored record (hex; "none" deletes it), then LoadTable from volume 10 and values 1:
        // the line after. "keep" leaves the values as set to show what a layout does.
        public static string OptionsLoad(string hex)
        {
            using (new Saved())
            {
                if (hex == "none")
                    PlayerPrefs.DeleteKey(NoticeScreen.OptionsRecordKey);
                else
                    PlayerPrefs.SetString(NoticeScreen.OptionsRecordKey, hex);
                NoticeScreen o = NoticeScreen.GetInstance();
                o.Volume = 10;
                o.Values = new int[] { 1, 1, 1, 1, 1 };
                string line;
                try
                {
                    o.LoadTable();
                    line = OptionsLine(o);
                }
                catch (Exception failure)
                {
                    line = "raised " + failure.GetType().Name;
                }
                PlayerPrefs.DeleteKey(NoticeScreen.OptionsRecordKey);
                return line;
            }
        }

        // Values 1 then ComputeHeight: the line after.
        public static string OptionsRelayout()
        {
            using (new Saved())
            {
                NoticeScreen o = NoticeScreen.GetInstance();
                o.Volume = 30;
                o.Values = new int[] { 1, 1, 1, 1, 1 };
                o.ComputeHeight();
                return OptionsLine(o);
            }
        }

        // Show from a recording screen with or without sound output and a stored volume: the line,
        // then whether the screen is current, then close: the stored record and the current screen.
        public static string[] OptionsShowAndClose(bool sound, int storedVolume)
        {
            using (new Saved())
            {
                ScriptHost.NewerDevice = sound;
                PlayerPrefs.SetString(NoticeScreen.OptionsRecordKey, storedVolume.ToString("X2") + "0100000000");
                RecordingScreen from = new RecordingScreen("from");
                GameController.CurrentScreen = from;
                NoticeScreen o = NoticeScreen.GetInstance();
                o.Show();
                string shown = OptionsLine(o) + (GameController.CurrentScreen == o ? " current" : " not current");
                o.Step(1, 2);
                // Closed as a person closes it: the middle soft key, the only one it has.
                string keys = (o.LeftCommand == null ? "" : " left") + (o.RightCommand == null ? "" : " right");
                if (o.MiddleCommand != null)
                    o.HandleCommand(o.MiddleCommand);
                string stored = PlayerPrefs.GetString(NoticeScreen.OptionsRecordKey);
                string closed = stored + (GameController.CurrentScreen == from ? " back" : " not back") + keys;
                PlayerPrefs.DeleteKey(NoticeScreen.OptionsRecordKey);
                return new string[] { shown, closed };
            }
        }

        // ---- Icon grid picker -------------------------------------------------------------------

        // Rows (content height / cell size) and the cell size after SetCells with n cells.
        public static int[] PickerRows(int n)
        {
            using (new Saved())
            {
                ListOverlayScreen p = ListOverlayScreen.GetInstance();
                p.SetCells(new int[n]);
                return new int[] { GameController.ScrollView.contentHeight / p.cellSize, p.cellSize, GameController.ScrollView.rows };
            }
        }

        // Selections {index, confirm} on the cells from a recording screen: a line per selection,
        // "selected S current|back box <text or none>".
        public static string[] PickerSelect(int[] cells, int[] selections)
        {
            using (new Saved())
            {
                OverlayScreen.IsActive = false;
                RecordingScreen from = new RecordingScreen("from");
                ListOverlayScreen p = ListOverlayScreen.GetInstance();
                p.Open(from);
                p.SetCells(cells);
                List<string> lines = new List<string>();
                for (int i = 0; i + 1 < selections.Length; i += 2)
                {
                    GameController.MessageBox.SetMode(MessageBox.Closed);
                    GameController.MessageBox.text = "";
                    GameController.ActiveDialog = null;
                    p.SetScrollOffset(selections[i], selections[i + 1] != 0);
                    MessageBox shown = GameController.MessageBox;
                    string box = shown.mode == MessageBox.Waiting ? "loading" :
                                 GameController.ActiveDialog != shown ? "none" :
                                 shown.text == GameTexts.Text205 ? "not available" : "'" + shown.text + "'";
                    lines.Add("selected " + p.Selected + (GameController.CurrentScreen == p ? " current" : " back") + " box " + box);
                }
                return lines.ToArray();
            }
        }

        // A press on the close square, then updates until the picker is gone (at most 10): the
        // number of updates; the previous screen's updates meanwhile.
        public static int[] PickerClose()
        {
            using (new Saved())
            {
                RecordingScreen.Trace.Clear();
                RecordingScreen from = new RecordingScreen("from");
                ListOverlayScreen p = ListOverlayScreen.GetInstance();
                p.Open(from);
                p.SetCells(new int[12]);
                int s = UiComponent.Unit;
                int x = p.gridX + p.gridWidth - 30 * s + 5, y = p.gridY - ListMenu.stripHeight - 10 * s + 5;
                GameController.OnPointerPressed(x, y);
                p.ProcessInput();
                bool consumed = !GameController.PointerPressed;
                GameController.PointerPressed = false;
                GameController.OnPointerReleased(x, y);
                GameController.PointerReleased = false;
                int updates = 0;
                while (GameController.CurrentScreen == p && updates < 10)
                {
                    p.Update();
                    updates++;
                }
                return new int[] { updates, RecordingScreen.Trace.Count, consumed ? 1 : 0, GameController.ScrollView.pressed ? 1 : 0 };
            }
        }

        // The cells drawn at a scroll offset of so many rows, of n cells: { first, end }.
        public static int[] PickerDrawn(int n, int rowsScrolled)
        {
            using (new Saved())
            {
                ListOverlayScreen p = ListOverlayScreen.GetInstance();
                p.SetCells(new int[n]);
                ScrollView.shownScrollY = rowsScrolled * p.cellSize;
                int first, end;
                p.DrawnRange(out first, out end);
                ScrollView.shownScrollY = 0;
                return new int[] { first, end };
            }
        }

        // Writes the picker's drawing as lines at screen pixels (the surface's translation added):
        // "icon <frame> <x>,<y> <anchor>", "selection <x>,<y> <anchor>", "text <t> <x>,<y>
        // <alignment>", and "clip <x>,<y> <w>x<h>" at each icon or selection draw whose clip
        // differs from the line before's.
        sealed class PickerRecorder : ISurfaceRecorder
        {
            public readonly List<string> lines = new List<string>();
            public DrawSurface surface;
            string lastClip;

            void Clip()
            {
                string clip = "clip " + (surface.clipX + surface.clipTranslateX) + "," + (surface.clipY + surface.clipTranslateY) + " " +
                              surface.clipWidth + "x" + surface.clipHeight;
                if (clip != lastClip)
                    lines.Add(clip);
                lastClip = clip;
            }

            public void SetColor(int rgb) { }
            public bool FillRect(int x, int y, int width, int height) { return false; }
            public bool DrawTextureScaled(GameImage image, int x, int y, int width, int height, bool mirror) { return false; }

            public bool DrawRegion(GameImage image, float srcX, float srcY, int w, int h, int transform, int x, int y, int anchor)
            {
                string at = (x + surface.translateX) + "," + (y + surface.translateY) + " " + anchor;
                if (ListOverlayScreen.IconSheet != null && image == ListOverlayScreen.IconSheet.image)
                {
                    Clip();
                    lines.Add("icon " + (int)srcY / h + " " + at);
                }
                else if (image != null && image == ListOverlayScreen.SelectionImage)
                {
                    Clip();
                    lines.Add("selection " + at);
                }
                return false;
            }
        }

        sealed class PickerFont : UiFont
        {
            public PickerRecorder recorder;
            public PickerFont() : base(0) { }

            public override void DrawString(DrawSurface g, string text, int x, int y, TextAlign anchor)
            {
                recorder.lines.Add("text " + text + " " + (x + g.translateX) + "," + (y + g.translateY) + " " + (int)anchor);
            }
        }

        // The picker's grid (PaintGrid; Paint's panel needs the GUI pass) with the cells, the
        // selected cell, the hidden flag and the grid scrolled by so many pixels.
        public static string[] PickerPaint(int[] cells, int selected, bool hidden, int scrolled)
        {
            using (new Saved())
            {
                UiFont font = GameController.Font0;
                sbyte lineHeight = UiComponent.FontHeight3;
                float shown = ScrollView.shownScrollY;
                int resources = GameController.ResourceSet;
                try
                {
                    UiComponent.Unit = 1;
                    GameController.ResourceSet = 1;
                    GameController.TopOffset = 0;
                    ListOverlayScreen.Forget();
                    GameController.ScreenWidth = 320;
                    GameController.CenterX = 160;
                    GameController.FullHeight = 480;
                    GameController.ScreenHeight = 440;
                    UiComponent.FontHeight3 = 12;
                    RecordingScreen.Trace.Clear();
                    ListOverlayScreen p = ListOverlayScreen.GetInstance();
                    p.Open(new RecordingScreen("from"));
                    p.SetCells(cells);
                    p.SetScrollOffset(selected, false);
                    p.SetDragging(hidden);
                    ScrollView.shownScrollY = scrolled;
                    DrawSurface surface = new DrawSurface();
                    PickerRecorder recorder = new PickerRecorder();
                    recorder.surface = surface;
                    surface.Recorder = recorder;
                    PickerFont numbers = new PickerFont();
                    numbers.recorder = recorder;
                    GameController.Font0 = numbers;
                    p.PaintGrid(surface);
                    return recorder.lines.ToArray();
                }
                finally
                {
                    GameController.Font0 = font;
                    GameController.ResourceSet = resources;
                    UiComponent.FontHeight3 = lineHeight;
                    ScrollView.shownScrollY = shown;
                }
            }
        }

        // The screen under the picker: records the surface's translation and clip when it paints.
        sealed class UnderScreen : ScreenBase
        {
            public PickerRecorder recorder;
            public override void Paint(DrawSurface surface)
            {
                recorder.lines.Add("previous at " + surface.translateX + "," + surface.translateY + " clip " +
                                   (surface.clipX + surface.clipTranslateX) + "," + (surface.clipY + surface.clipTranslateY) + " " +
                                   surface.clipWidth + "x" + surface.clipHeight);
            }
        }

        // Records the panel, the soft-key buttons and the screen frame it is asked for, and
        // draws none of them.
        sealed class PickerPanelPainter : UiPainter1x, IUiPainter
        {
            public PickerRecorder recorder;

            public new void DrawListMenu(DrawSurface surface, int x, int y, int height, int width, int selected, int itemWidth,
                                         int captionWidth, int stripHeight, int count, int visibleCount, int[] tags, int[] values,
                                         string caption, sbyte softAState, sbyte softBState, bool leadingInset, bool extraFlag,
                                         string[] labels, float currentOffset)
            {
                recorder.lines.Add("panel " + x + "," + y + " " + width + "x" + height + " '" + caption + "' close " + softAState);
            }

            public new void DrawCommandButtons(DrawSurface surface, SoftCommand button0, SoftCommand button1, SoftCommand button2)
            {
                recorder.lines.Add("buttons");
            }

            public new void DrawScreenFrame(DrawSurface surface) { recorder.lines.Add("frame"); }
        }

        // The picker's whole paint (slot 11) at 320 x 480, scale 1, on a surface left translated
        // and clipped by whatever drew before, the close square pressed and `updates` updates run
        // since (-1: not pressed): the screen under it, the panel, the grid and the screen's own
        // chrome in the order drawn, under the grid title "Icons".
        public static string[] PickerFullPaint(int[] cells, int updates)
        {
            using (new Saved())
            {
                UiFont font = GameController.Font0, status = GameController.Font2;
                IUiPainter painter = GameController.Painter;
                UiComponent overlay = GameController.OverlayPanel;
                string title = GameTexts.Text202;
                sbyte lineHeight = UiComponent.FontHeight3;
                float shown = ScrollView.shownScrollY;
                int resources = GameController.ResourceSet;
                try
                {
                    UiComponent.Unit = 1;
                    GameController.ResourceSet = 1;
                    GameController.TopOffset = 0;
                    GameController.ActiveDialog = null;
                    GameController.OverlayPanel = null;
                    GameTexts.Text202 = "Icons";
                    ListOverlayScreen.Forget();
                    GameController.ScreenWidth = 320;
                    GameController.CenterX = 160;
                    GameController.FullHeight = 480;
                    GameController.ScreenHeight = 440;
                    UiComponent.FontHeight3 = 12;
                    ScrollView.shownScrollY = 0;
                    DrawSurface surface = new DrawSurface();
                    PickerRecorder recorder = new PickerRecorder();
                    recorder.surface = surface;
                    surface.Recorder = recorder;
                    PickerFont numbers = new PickerFont();
                    numbers.recorder = recorder;
                    GameController.Font0 = numbers;
                    GameController.Font2 = null;
                    PickerPanelPainter panels = new PickerPanelPainter();
                    panels.recorder = recorder;
                    GameController.Painter = panels;
                    UnderScreen under = new UnderScreen();
                    under.recorder = recorder;
                    ListOverlayScreen p = ListOverlayScreen.GetInstance();
                    p.Open(under);
                    p.SetCells(cells);
                    p.SetDragging(false);
                    if (updates >= 0)
                    {
                        int x = p.gridX + p.gridWidth - 20, y = p.gridY - ListMenu.stripHeight;
                        GameController.OnPointerPressed(x, y);
                        p.ProcessInput();
                        GameController.PointerPressed = false;
                        GameController.OnPointerReleased(x, y);
                        GameController.PointerReleased = false;
                        for (int i = 0; i < updates; i++)
                            p.Update();
                    }
                    surface.Translate(7, 9);
                    surface.SetClip(2, 2, 10, 10);
                    p.Paint(surface);
                    return recorder.lines.ToArray();
                }
                finally
                {
                    GameController.Font0 = font;
                    GameController.Font2 = status;
                    GameController.Painter = painter;
                    GameController.OverlayPanel = overlay;
                    GameTexts.Text202 = title;
                    GameController.ResourceSet = resources;
                    UiComponent.FontHeight3 = lineHeight;
                    ScrollView.shownScrollY = shown;
                }
            }
        }

        // Opens the picker with the cells and list context, then selects the index twice (the
        // confirm through the shared transport).
        public static void PickerConfirm(int context, int[] cells, int index)
        {
            using (new Saved())
            {
                OverlayScreen.IsActive = false;
                GameScreen.ListContext = (sbyte)context;
                World.savedX = 0;
                World.savedY = 0;
                ListOverlayScreen p = ListOverlayScreen.GetInstance();
                p.Open(new RecordingScreen("from"));
                p.SetCells(cells);
                p.SetScrollOffset(index, true);
                p.SetScrollOffset(index, true);
            }
        }
    }
}
