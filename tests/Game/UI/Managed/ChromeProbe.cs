using System.Collections.Generic;
using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace GameTests
{
    // A screen of the chrome tests: records its menu (what the quick-menu button opens).
    public class ChromeTestScreen : ScreenBase
    {
        public override void OpenMenu() { ChromeProbe.Log.Add("screen menu"); }
    }

    // The same, taking chat lines itself.
    public class ChromeChatScreen : ChromeTestScreen, TextInputListener
    {
        public void OnTextEntered(string text) { }
    }

    // The game screen's double: its two corner menus are recorded.
    public class ChromeGameScreen : GameScreen
    {
        public override void OpenShortcutMenu() { ChromeProbe.Log.Add("shortcut menu"); }
        public override void OpenActionMenu() { ChromeProbe.Log.Add("action menu"); }
        public override void OpenMenu() { ChromeProbe.Log.Add("screen menu"); }
    }

    // The conversation screen's double.
    public class ChromeConversationScreen : ConversationScreen
    {
        public override void Open(ScreenBase screen) { ChromeProbe.Log.Add("conversation screen for " + screen.GetType().Name); }
    }

    // The option dialog's double: the screen it is opened for is recorded.
    public class ChromeOptionDialog : OptionDialog
    {
        public override void OpenFor(ScreenBase screen) { ChromeProbe.Log.Add("option dialog for " + screen.GetType().Name); }
    }

    // A command's action: its name into the log.
    public class ChromeAction : IUiAction
    {
        readonly string name;
        public ChromeAction(string name) { this.name = name; }
        public void Run() { ChromeProbe.Log.Add("ran " + name); }
    }

    // The screen chrome of the painters (layout, command buttons, top bar, corner buttons, soft
    // keys, panels and bars) on a recording surface, the controller's shared state set for each
    // case and put back after it. Commands are given as rows of three ints {kind, x, y}: kind 0
    // none, 1 labelled "C<k>", 2 a null label, 3 the empty label; x -1 for the default place.
    // Pointer events are rows {kind, x, y}: 0 press, 1 move while held, 2 release; before each
    // the frame's press and release flags are clear, as the controller's update leaves them.
    public static class ChromeProbe
    {
        public static readonly List<string> Log = new List<string>();
        public static string[] LastTexts = new string[0];
        public static string LastFailure = "";

        // Kinds of the recording fonts, in the order of Fonts.
        static readonly int[] FontKinds = { 0, 1, 2, 3, 8, 9 };

        sealed class Saved
        {
            public int width = GameController.ScreenWidth, height = GameController.ScreenHeight, full = GameController.FullHeight;
            public int centerX = GameController.CenterX, top = GameController.TopOffset, bottom = GameController.BottomBarHeight;
            public int density = ScreenScaler.Density, menuLevel = ScreenBase.unreadCount, gameMode = GameSettings.GameMode;
            public sbyte hud = GameController.HudOffsetY;
            public sbyte height0 = UiComponent.FontHeight0, height3 = UiComponent.FontHeight3, height8 = UiComponent.FontHeight8;
            public bool flag = GameController.LayoutFlag, alternate = OverlayScreen.AlternateText, hides = OverlayScreen.HidesCornerButtons;
            public ScreenBase screen = GameController.CurrentScreen;
            public GameScreen game = GameScreen.Instance;
            public ConversationScreen conversations = ConversationScreen.Instance;
            public OptionDialog dialog = OptionDialog.Instance;
            public UiFont[] fonts = { GameController.Font0, GameController.Font1, GameController.Font2, GameController.Font3,
                                      GameController.Font8, GameController.Font9 };

            public void Restore()
            {
                GameController.ScreenWidth = width;
                GameController.ScreenHeight = height;
                GameController.FullHeight = full;
                GameController.CenterX = centerX;
                GameController.TopOffset = top;
                GameController.BottomBarHeight = bottom;
                GameController.HudOffsetY = hud;
                UiComponent.CommandBarHeight = installedCommandBar;
                ScreenBase.iconSheet = installedChat;
                UiComponent.FontHeight0 = height0;
                UiComponent.FontHeight3 = height3;
                UiComponent.FontHeight8 = height8;
                GameController.LayoutFlag = flag;
                ScreenScaler.Density = density;
                ScreenBase.unreadCount = menuLevel;
                GameSettings.GameMode = gameMode;
                OverlayScreen.AlternateText = alternate;
                OverlayScreen.HidesCornerButtons = hides;
                GameController.CurrentScreen = screen;
                GameScreen.Instance = game;
                ConversationScreen.Instance = conversations;
                OptionDialog.Instance = dialog;
                GameController.Font0 = fonts[0];
                GameController.Font1 = fonts[1];
                GameController.Font2 = fonts[2];
                GameController.Font3 = fonts[3];
                GameController.Font8 = fonts[4];
                GameController.Font9 = fonts[5];
                GameController.PointerPressed = GameController.PointerReleased = GameController.PointerHeld = false;
                UiComponent.LeftKeyState = UiComponent.MiddleKeyState = UiComponent.RightKeyState = 0;
                ChatInputPanel.ResetForTests();
            }
        }

        static RecordingFont[] recordingFonts;
        // What the painter classes' initialisation left, put back after each case.
        static int installedCommandBar;
        static SpriteSheet installedChat;

        // The painter of the scale with its screen pictures, the screen w x h (content height h,
        // no top bar) laid out, recording fonts that draw nothing, the doubles in place.
        static UiPainter Begin(int scale, int w, int h)
        {
            UiPainter painter = PainterProbe.Painter(scale);
            installedCommandBar = UiComponent.CommandBarHeight;
            installedChat = ScreenBase.iconSheet;
            painter.LoadScreenImages();
            GameController.Painter = painter;
            // What the class initialisation of the scale's painter installed for other classes
            // (both painter classes are initialised in this process).
            UiComponent.CommandBarHeight = painter.scale.CommandBarHeight;
            ScreenBase.iconSheet = new SpriteSheet(PainterPictures.Picture(PainterPictures.ChatButtonName), painter.scale.MenuButtonWidth,
                                                   painter.scale.MenuButtonHeight);
            if (recordingFonts == null)
            {
                recordingFonts = new RecordingFont[FontKinds.Length];
                for (int i = 0; i < FontKinds.Length; i++)
                    recordingFonts[i] = new RecordingFont(FontKinds[i]) { draw = false };
            }
            GameController.Font0 = recordingFonts[0];
            GameController.Font1 = recordingFonts[1];
            GameController.Font2 = recordingFonts[2];
            GameController.Font3 = recordingFonts[3];
            GameController.Font8 = recordingFonts[4];
            GameController.Font9 = recordingFonts[5];
            UiComponent.FontHeight0 = (sbyte)GameController.Font0.LineHeight();
            UiComponent.FontHeight3 = (sbyte)GameController.Font3.LineHeight();
            UiComponent.FontHeight8 = (sbyte)GameController.Font8.LineHeight();
            GameController.ScreenWidth = w;
            GameController.ScreenHeight = GameController.FullHeight = h;
            GameController.CenterX = w / 2;
            GameController.TopOffset = 0;
            GameController.HudOffsetY = 0;
            GameController.LayoutFlag = false;
            GameSettings.GameMode = 0;
            OverlayScreen.AlternateText = false;
            OverlayScreen.HidesCornerButtons = false;
            ScreenBase.unreadCount = 1;
            GameScreen.Instance = new ChromeGameScreen();
            ConversationScreen.Instance = new ChromeConversationScreen();
            OptionDialog.Instance = new ChromeOptionDialog();
            GameController.CurrentScreen = GameScreen.Instance;
            ChatInputPanel.ResetForTests();
            painter.softKeyArmed1 = painter.softKeyArmed2 = painter.softKeyArmed3 = false;
            painter.frameButtonAFrame = painter.frameButtonBFrame = painter.quickButtonFrame = 0;
            painter.frameFlag = false;
            GameController.PointerPressed = GameController.PointerReleased = GameController.PointerHeld = false;
            UiComponent.LeftKeyState = UiComponent.MiddleKeyState = UiComponent.RightKeyState = 0;
            Log.Clear();
            LastFailure = "";
            painter.ApplyScaleMetrics();
            painter.Relayout();
            return painter;
        }

        static SoftCommand[] Commands(int[] layout)
        {
            SoftCommand[] commands = new SoftCommand[3];
            for (int k = 0; k < 3; k++)
            {
                int kind = layout[3 * k];
                if (kind == 0)
                    continue;
                string label = kind == 1 ? "C" + k : kind == 2 ? null : "";
                SoftCommand c = new SoftCommand(label, new ChromeAction("C" + k));
                c.OptionA = layout[3 * k + 1];
                c.OptionB = layout[3 * k + 2];
                commands[k] = c;
            }
            return commands;
        }

        static void Pointer(int kind, int x, int y)
        {
            GameController.PointerPressed = GameController.PointerReleased = false;
            if (kind == 0)
                GameController.OnPointerPressed(x, y);
            else if (kind == 2)
                GameController.OnPointerReleased(x, y);
            else
            {
                GameController.PointerHeld = true;
                GameController.PointerX = x;
                GameController.PointerY = y;
            }
        }

        // A recording surface whose text rows carry the font's kind.
        static SurfaceRecording Recording(UiPainter painter, DrawSurface surface)
        {
            SurfaceRecording recording = new SurfaceRecording();
            recording.pictures = painter.pictures;
            surface.Recorder = recording;
            foreach (RecordingFont font in recordingFonts)
                font.recording = recording;
            return recording;
        }

        static int[] Rows(SurfaceRecording recording)
        {
            foreach (RecordingFont font in recordingFonts)
                font.recording = null;
            int[] rows = recording.rows.ToArray();
            List<string> texts = new List<string>();
            for (int i = 0; i < recording.texts.Count; i++)
            {
                if (recording.fonts[i] == null)
                    continue;
                rows[i * SurfaceRecording.RowWidth + 1] = FontKinds[System.Array.IndexOf(recordingFonts, recording.fonts[i])];
                texts.Add(recording.texts[i] ?? "<null>");
            }
            LastTexts = texts.ToArray();
            return rows;
        }

        // The screen (w x content height) at the scale with the layout flag, laid out: bar
        // height, bar margin, bar inset, bottom bar height, content height after, button width,
        // the three slots and the corner slot (x, y, anchor each), the footer reserve, then the
        // top margin ApplyScaleMetrics gives.
        public static int[] Layout(int scale, int w, int content, int layoutFlag)
        {
            Saved saved = new Saved();
            try
            {
                UiPainter painter = Begin(scale, w, content);
                ScreenBase.topReserve = 20;
                UiComponent.LayoutValueA = -1;
                GameController.ScreenHeight = content;
                GameController.LayoutFlag = layoutFlag != 0;
                painter.Relayout();
                painter.ApplyScaleMetrics();
                List<int> result = new List<int> { ScreenBase.softBarSize, UiComponent.LayoutValueB, ScreenBase.BarInset,
                    GameController.BottomBarHeight, GameController.ScreenHeight, ScreenBase.softButtonWidth };
                foreach (SlotEntry slot in GameController.SlotEntries)
                    result.AddRange(new int[] { slot.X, slot.Y, slot.Value });
                SlotEntry corner = GameController.TitleAnchor;
                result.AddRange(new int[] { corner.X, corner.Y, corner.Value, ScreenBase.topReserve, UiComponent.LayoutValueA });
                return result.ToArray();
            }
            finally
            {
                saved.Restore();
            }
        }

        // Opens the on-screen keyboard when asked; the answer is whether it shows.
        static iPhoneKeyboard Keyboard(int keyboard)
        {
            return keyboard != 0 ? iPhoneKeyboard.Open("", 0, false, false, false, false, "") : null;
        }

        static void CloseKeyboard(iPhoneKeyboard keyboard)
        {
            if (keyboard != null)
                keyboard.active = false;
        }

        // DrawCommandButtons on a w x h screen with the button states; rows, then a last row
        // {9, keyboard visible}.
        public static int[] DrawButtons(int scale, int w, int h, int[] layout, int[] states, int keyboard)
        {
            Saved saved = new Saved();
            iPhoneKeyboard shown = null;
            try
            {
                UiPainter painter = Begin(scale, w, h);
                UiComponent.LeftKeyState = (byte)states[0];
                UiComponent.MiddleKeyState = (byte)states[1];
                UiComponent.RightKeyState = (byte)states[2];
                SoftCommand[] c = Commands(layout);
                shown = Keyboard(keyboard);
                DrawSurface surface = new DrawSurface();
                SurfaceRecording recording = Recording(painter, surface);
                painter.DrawCommandButtons(surface, c[0], c[1], c[2]);
                List<int> rows = new List<int>(Rows(recording));
                rows.AddRange(new int[] { 9, iPhoneKeyboard.visible ? 1 : 0, 0, 0, 0, 0, 0, 0, 0, 0 });
                return rows.ToArray();
            }
            finally
            {
                CloseKeyboard(shown);
                saved.Restore();
            }
        }

        // HitTestCommandButtons with the pointer at (px, py) and the top bar topBar high.
        public static int HitButtons(int scale, int w, int h, int[] layout, int px, int py, int topBar, int keyboard)
        {
            Saved saved = new Saved();
            iPhoneKeyboard shown = null;
            try
            {
                UiPainter painter = Begin(scale, w, h);
                GameController.TopOffset = topBar;
                SoftCommand[] c = Commands(layout);
                shown = Keyboard(keyboard);
                GameController.PointerX = px;
                GameController.PointerY = py;
                return painter.HitTestCommandButtons(c[0], c[1], c[2]);
            }
            finally
            {
                CloseKeyboard(shown);
                saved.Restore();
            }
        }

        // TrackCommandButtonPress for each pointer event from the states given: after each the
        // three states and whether the press is still pending.
        public static int[] TrackPress(int scale, int w, int h, int[] layout, int[] states, int[] events)
        {
            Saved saved = new Saved();
            try
            {
                UiPainter painter = Begin(scale, w, h);
                UiComponent.LeftKeyState = (byte)states[0];
                UiComponent.MiddleKeyState = (byte)states[1];
                UiComponent.RightKeyState = (byte)states[2];
                SoftCommand[] c = Commands(layout);
                List<int> result = new List<int>();
                for (int e = 0; e < events.Length; e += 3)
                {
                    Pointer(events[e], events[e + 1], events[e + 2]);
                    painter.TrackCommandButtonPress(c[0], c[1], c[2]);
                    result.AddRange(new int[] { UiComponent.LeftKeyState, UiComponent.MiddleKeyState, UiComponent.RightKeyState,
                                                GameController.PointerPressed ? 1 : 0 });
                }
                return result.ToArray();
            }
            finally
            {
                saved.Restore();
            }
        }

        // The current screen of a case: 0 the game screen (quick menu, main menu, chat), 1 a
        // plain screen (main menu and chat), 2 the game screen in game mode 8 (no chat), 3 a
        // plain screen that takes chat lines.
        static void UseScreen(int screen)
        {
            if (screen == 1)
                GameController.CurrentScreen = new ChromeTestScreen();
            else if (screen == 3)
                GameController.CurrentScreen = new ChromeChatScreen();
            if (screen == 2)
                GameSettings.GameMode = 8;
        }

        // DrawScreenFrame on a w x 600 screen: the screen, the menu level, the overlay's hide
        // flag, the top bar's y offset and the three frame numbers (A, B, quick).
        public static int[] DrawTopBar(int scale, int w, int screen, int menuLevel, int hides, int hud, int[] frames)
        {
            Saved saved = new Saved();
            try
            {
                UiPainter painter = Begin(scale, w, 600);
                UseScreen(screen);
                ScreenBase.unreadCount = menuLevel;
                OverlayScreen.HidesCornerButtons = hides != 0;
                GameController.HudOffsetY = (sbyte)hud;
                painter.frameButtonAFrame = frames[0];
                painter.frameButtonBFrame = frames[1];
                painter.quickButtonFrame = frames[2];
                DrawSurface surface = new DrawSurface();
                SurfaceRecording recording = Recording(painter, surface);
                painter.DrawScreenFrame(surface);
                return Rows(recording);
            }
            finally
            {
                saved.Restore();
            }
        }

        // HandleHudButtons for each pointer event on a w x 600 screen with the top bar topBar
        // high: after each the frames of A, B and the quick button, frameFlag, the pending press
        // and release, the chat panel's open flag and 1 when its listener is the game screen, 2
        // when the current screen. What ran is in Log.
        public static int[] Hud(int scale, int w, int screen, int menuLevel, int alternate, int topBar, int[] events)
        {
            Saved saved = new Saved();
            try
            {
                UiPainter painter = Begin(scale, w, 600);
                UseScreen(screen);
                ScreenBase.unreadCount = menuLevel;
                OverlayScreen.AlternateText = alternate != 0;
                GameController.TopOffset = topBar;
                GameScreen.Instance.MenuCommand = new SoftCommand("menu", new ChromeAction("menu command"));
                List<int> result = new List<int>();
                for (int e = 0; e < events.Length; e += 3)
                {
                    Pointer(events[e], events[e + 1], events[e + 2]);
                    painter.HandleHudButtons();
                    ChatInputPanel panel = ChatInputPanel.Existing;
                    int listener = panel == null || panel.Listener == null ? 0 : (object)panel.Listener == GameScreen.Instance ? 1 :
                                   (object)panel.Listener == GameController.CurrentScreen ? 2 : 3;
                    result.AddRange(new int[] { painter.frameButtonAFrame, painter.frameButtonBFrame, painter.quickButtonFrame,
                        painter.frameFlag ? 1 : 0, GameController.PointerPressed ? 1 : 0, GameController.PointerReleased ? 1 : 0,
                        ChatInputPanel.IsOpen ? 1 : 0, listener });
                }
                return result.ToArray();
            }
            finally
            {
                saved.Restore();
            }
        }

        // The line heights the chrome reads at the scale: Font0's (as the controller publishes
        // it), Font9's, Font3's and Font8's.
        public static int[] FontHeights(int scale)
        {
            Saved saved = new Saved();
            try
            {
                Begin(scale, 320, 480);
                return new int[] { UiComponent.FontHeight0, GameController.Font9.LineHeight(), UiComponent.FontHeight3, UiComponent.FontHeight8 };
            }
            finally
            {
                saved.Restore();
            }
        }

        public static string[] LogLines() { return Log.ToArray(); }

        // DrawSoftKeys on a w x h screen with the armed flags.
        public static int[] DrawKeys(int scale, int w, int h, int[] layout, int[] armed)
        {
            Saved saved = new Saved();
            try
            {
                UiPainter painter = Begin(scale, w, h);
                painter.softKeyArmed1 = armed[0] != 0;
                painter.softKeyArmed2 = armed[1] != 0;
                painter.softKeyArmed3 = armed[2] != 0;
                SoftCommand[] c = Commands(layout);
                DrawSurface surface = new DrawSurface();
                SurfaceRecording recording = Recording(painter, surface);
                painter.DrawSoftKeys(surface, c[0], c[1], c[2]);
                return Rows(recording);
            }
            finally
            {
                saved.Restore();
            }
        }

        // HandleSoftKeys for each pointer event, a second handler of the same frame after it:
        // after each the three armed flags, the pending press and release as the second handler
        // finds them. The commands that ran are in Log.
        public static int[] Keys(int scale, int w, int h, int[] layout, int[] events)
        {
            Saved saved = new Saved();
            try
            {
                UiPainter painter = Begin(scale, w, h);
                SoftCommand[] c = Commands(layout);
                List<int> result = new List<int>();
                for (int e = 0; e < events.Length; e += 3)
                {
                    Pointer(events[e], events[e + 1], events[e + 2]);
                    painter.HandleSoftKeys(c[0], c[1], c[2]);
                    result.AddRange(new int[] { painter.softKeyArmed1 ? 1 : 0, painter.softKeyArmed2 ? 1 : 0, painter.softKeyArmed3 ? 1 : 0,
                        GameController.PointerPressed ? 1 : 0, GameController.PointerReleased ? 1 : 0 });
                    painter.HandleSoftKeys(c[0], c[1], c[2]);
                }
                return result.ToArray();
            }
            finally
            {
                saved.Restore();
            }
        }

        // The bar operations on a w x h screen: 61 DrawBottomBar, 64 FillBarArea (x1, y1, x2, y2)
        // with the display scale density in force, whichever painter runs.
        public static int[] Bar(int scale, int w, int h, int op, int density, int[] a)
        {
            Saved saved = new Saved();
            try
            {
                UiPainter painter = Begin(scale, w, h);
                ScreenScaler.Density = density;
                DrawSurface surface = new DrawSurface();
                SurfaceRecording recording = Recording(painter, surface);
                if (op == 61)
                    painter.DrawBottomBar(surface);
                else
                    painter.FillBarArea(surface, a[0], a[1], a[2], a[3]);
                return Rows(recording);
            }
            finally
            {
                saved.Restore();
            }
        }

        // The panel operations on a w x h screen: 42 DrawPanelBackground, 43 DrawPanelEmblem (x,
        // y), 44 DrawTitledPanel ("Title", "Left", "Right") with the title band height a[0]
        // (then a last row {9, clip on, x, y, w, h}), 43's emblem 30 x 20, 50 DrawProgressBar ("Bar", cx, y, percent)
        // with a bar picture a[3] x a[4] (a[3] 0: the builder's panel background).
        public static int[] Panel(int scale, int w, int h, int op, int[] a)
        {
            Saved saved = new Saved();
            GameImage savedBar = GameScreen.ProgressBarImage, savedEmblem = PanelScreen.EmblemImage;
            int savedBand = ScreenBase.headerHeight;
            try
            {
                UiPainter painter = Begin(scale, w, h);
                PanelScreen.EmblemImage = GameImage.Create(30, 20);
                if (PanelScreen.BackgroundImage == null)
                    painter.LoadSharedImages();
                DrawSurface surface = new DrawSurface();
                SurfaceRecording recording = Recording(painter, surface);
                List<int> extra = new List<int>();
                try
                {
                    if (op == 42)
                        painter.DrawPanelBackground(surface);
                    else if (op == 43)
                        painter.DrawPanelEmblem(surface, a[0], a[1]);
                    else if (op == 44)
                    {
                        ScreenBase.headerHeight = a[0];
                        painter.DrawTitledPanel(surface, "Title", "Left", "Right");
                        extra.AddRange(new int[] { 9, surface.clipOn ? 1 : 0, surface.clipX, surface.clipY, surface.clipWidth, surface.clipHeight, 0, 0, 0, 0 });
                    }
                    else
                    {
                        GameScreen.ProgressBarImage = GameImage.Create(a[3], a[4]);
                        painter.DrawProgressBar(surface, "Bar", a[0], a[1], a[2]);
                    }
                }
                catch (System.Exception failure)
                {
                    LastFailure = failure.GetType().Name;
                }
                List<int> rows = new List<int>(Rows(recording));
                rows.AddRange(extra);
                return rows.ToArray();
            }
            finally
            {
                GameScreen.ProgressBarImage = savedBar;
                PanelScreen.EmblemImage = savedEmblem;
                ScreenBase.headerHeight = savedBand;
                saved.Restore();
            }
        }

        // PickBackgroundColour over a map `width` tiles wide and `rows` high whose 16-bit layer
        // holds `layer` entries, tile t at the bottom row's column 1 (when it is inside), and a
        // tile sheet of 2 columns of 3 tiles of the scale's size whose pixel at (x, y) from the
        // bottom is (x, y, 7). Starting from colour (1, 2, 3) and mode 5: the colour (0xRRGGBB
        // of channels x 255) and the mode after, and what was raised.
        public static int[] PickColour(int scale, int width, int rows, int layer, int t)
        {
            Saved saved = new Saved();
            short[] savedBase = World.cellGraphics;
            sbyte[] savedTiles = World.tileCodes;
            short savedWidth = World.mapWidth;
            short savedHeight = World.mapHeight;
            SpriteSheet savedSheet = World.tileSheet;
            try
            {
                UiPainter painter = Begin(scale, 320, 480);
                int size = scale == 2 ? 48 : 24;
                GameImage image = GameImage.Create(2 * size, 3 * size);
                for (int x = 0; x < image.width; x++)
                    for (int y = 0; y < image.height; y++)
                        image.texture.SetPixel(x, y, new Color(x / 255f, y / 255f, 7 / 255f, 1f));
                image.texture.Apply();
                World.tileSheet = new SpriteSheet(image, size, size);
                World.mapWidth = (short)width;
                World.tileCodes = new sbyte[width * rows];
                World.mapHeight = (short)rows;
                World.cellGraphics = new short[layer];
                int index = (rows - 1) * width + 1;
                if (index < layer)
                    World.cellGraphics[index] = (short)t;
                ScreenBase.BackgroundColour = new Color(1 / 255f, 2 / 255f, 3 / 255f, 1f);
                ScreenBase.BackgroundMode = 5;
                string raised = "";
                try
                {
                    painter.PickBackgroundColour();
                }
                catch (System.Exception failure)
                {
                    raised = failure.GetType().Name;
                }
                LastFailure = raised;
                Color c = ScreenBase.BackgroundColour;
                int rgb = (int)System.Math.Round(c.r * 255) << 16 | (int)System.Math.Round(c.g * 255) << 8 | (int)System.Math.Round(c.b * 255);
                return new int[] { rgb, ScreenBase.BackgroundMode };
            }
            finally
            {
                World.cellGraphics = savedBase;
                World.tileCodes = savedTiles;
                World.mapWidth = savedWidth;
                World.mapHeight = savedHeight;
                World.tileSheet = savedSheet;
                saved.Restore();
            }
        }
    }
}
