using System.Collections.Generic;
using System.Text;
using Game.Areas;
using Game.Foundation;
using Game.Screens;
using Game.UI;

namespace GameTests
{
    // A screen that records the menu items it is given (an area menu's entry without an action).
    public class MenuItemScreen : ScreenBase
    {
        public readonly List<int> Items = new List<int>();

        public override void OnMenuItem(int index) { Items.Add(index); }
    }

    // The overlay's area menu and the transition screen into the overlay, over the painter of a
    // scale with the data builder's pictures: the menu's geometry, its drag, taps and closing,
    // an empty list; the transition screen's show, its updates and its two pictures. Every case
    // starts from its own set-up and puts back what it changed.
    public static class OverlayMenuProbe
    {
        static IUiPainter savedPainter;
        static UiFont savedFont11;
        static sbyte savedLine;
        static int savedBar, savedTop, savedHeight, savedUnit;
        static ScreenBase savedScreen;
        static MenuItemScreen screen;

        static UiPainter Begin(int scale, int width, int height)
        {
            ProbeStatics.Keep();
            savedPainter = GameController.Painter;
            savedFont11 = GameController.Font11;
            savedLine = UiComponent.FontHeight0;
            savedBar = ScreenBase.softBarSize;
            savedTop = GameController.TopOffset;
            savedHeight = GameController.ScreenHeight;
            savedUnit = UiComponent.Unit;
            savedScreen = GameController.CurrentScreen;
            UiPainter painter = PainterProbe.Painter(scale);
            painter.LoadScreenImages();
            GameController.Painter = painter;
            UiComponent.Unit = scale;
            UiComponent.LayoutValueA = 4 * scale;
            GameController.Font11 = new RecordingFont(11) { draw = false };
            UiComponent.FontHeight0 = (sbyte)GameController.Font11.LineHeight();
            GameController.ScreenWidth = width;
            GameController.ScreenHeight = GameController.FullHeight = height;
            GameController.CenterX = width / 2;
            GameController.TopOffset = 0;
            ScreenBase.softBarSize = 25 * scale;
            screen = new MenuItemScreen();
            GameController.CurrentScreen = screen;
            GameController.PointerPressed = GameController.PointerReleased = GameController.PointerHeld = false;
            ChosenAction.Runs.Clear();
            return painter;
        }

        static void End()
        {
            GameController.PointerPressed = GameController.PointerReleased = GameController.PointerHeld = false;
            OverlayScreen.IsActive = false;
            GameController.Painter = savedPainter;
            GameController.Font11 = savedFont11;
            UiComponent.FontHeight0 = savedLine;
            ScreenBase.softBarSize = savedBar;
            GameController.TopOffset = savedTop;
            GameController.ScreenHeight = savedHeight;
            ProbeStatics.Restore();
            UiComponent.Unit = savedUnit;
            GameController.CurrentScreen = savedScreen;
        }

        static ObjectList Entries(int count, int labelLength)
        {
            ObjectList items = new ObjectList();
            for (int i = 0; i < count; i++)
                items.Add(new SoftCommand(new string((char)('a' + i % 26), labelLength), new ChosenAction(i)));
            return items;
        }

        static string Describe(AreaMenu menu)
        {
            return "open " + menu.open + " count " + menu.count + " x " + menu.x + " y " + menu.y + " w " + menu.width + " h " + menu.height +
                   " max " + menu.maxScroll + " sel " + menu.selectedIndex + " scroll " + menu.scroll;
        }

        // One frame as an open area menu runs inside an area: its input step, then the area's
        // update runs its motion step; the frame's pointer flags end.
        static void Frame(AreaMenu menu)
        {
            if (menu.open)
            {
                menu.HandleInput();
                menu.Animate();
            }
            GameController.PointerPressed = false;
            GameController.PointerReleased = false;
        }

        // The box of count entries whose labels are labelLength letters, shown at placement on a
        // width x 240 screen at the scale; then the numbers the expectations are made of: the
        // widest label in font 11, the row height, the margin.
        public static string Geometry(int scale, int width, int count, int labelLength, int placement)
        {
            Begin(scale, width, 240);
            AreaMenu menu = new AreaMenu();
            ObjectList items = Entries(count, labelLength);
            menu.Show(items, placement);
            int widest = 0;
            for (int i = 0; i < items.Count(); i++)
                widest = System.Math.Max(widest, GameController.Font11.StringWidth(((SoftCommand)items.Get(i)).Label));
            string result = Describe(menu) + " listTop " + menu.listTop + " | label " + widest + " row " + ScreenBase.softBarSize +
                            " margin " + UiComponent.LayoutValueA + " height " + GameController.ScreenHeight;
            End();
            return result;
        }

        // Count entries on a 320 x 240 screen at scale 1, the list at the scroll offset `from`;
        // a press on the first row, then the finger held dy pixels lower: the offsets after
        // that frame.
        public static string Drag(int count, int from, int dy)
        {
            Begin(1, 320, 240);
            AreaMenu menu = new AreaMenu();
            menu.Show(Entries(count, 3), 2);
            Frame(menu);
            menu.scroll = menu.scrollPos = from;
            int px = menu.x + 10, py = menu.listTop + menu.rowHeight / 2;
            GameController.OnPointerPressed(px, py);
            Frame(menu);
            GameController.PointerX = px;
            GameController.PointerY = py + dy;
            GameController.PointerHeld = true;
            menu.HandleInput();
            string result = "scroll " + menu.scroll + " pos " + menu.scrollPos + " max " + menu.maxScroll + " row " + menu.rowHeight;
            End();
            return result;
        }

        // Eight entries at scale 1; after the opening frame: "tap" presses row `row`, holds it
        // `hold` frames and releases it there; "outside" does the same above the box; "close"
        // gives the close key's command. Then up to 12 frames: the entries run, the frame
        // (1 = the release frame) in which the first ran, and whether the menu is open.
        public static string Touch(string kind, int row, int hold)
        {
            Begin(1, 320, 240);
            AreaMenu menu = new AreaMenu();
            menu.Show(Entries(8, 3), 2);
            Frame(menu);
            int px = menu.x + 10, py = menu.listTop + row * menu.rowHeight + menu.rowHeight / 2;
            if (kind == "outside")
                py = menu.listTop - 30;
            int ranAt = -1;
            if (kind == "close")
            {
                menu.OnCommand(1);
                ranAt = ChosenAction.Runs.Count > 0 ? 0 : -1;
            }
            else
            {
                GameController.OnPointerPressed(px, py);
                Frame(menu);
                for (int i = 0; i < hold; i++)
                {
                    GameController.PointerHeld = true;
                    Frame(menu);
                }
                GameController.OnPointerReleased(px, py);
            }
            if (kind == "tap, release twice")
            {
                // The input step sees the release again in the next frame.
                Frame(menu);
                GameController.OnPointerReleased(px, py);
                ranAt = ChosenAction.Runs.Count > 0 ? 1 : -1;
                for (int frame = 2; frame <= 12 && ranAt < 0; frame++)
                {
                    Frame(menu);
                    if (ChosenAction.Runs.Count > 0)
                        ranAt = frame;
                }
            }
            for (int frame = 1; frame <= 12 && ranAt < 0; frame++)
            {
                Frame(menu);
                if (ChosenAction.Runs.Count > 0)
                    ranAt = frame;
            }
            string result = "ran [" + string.Join(",", ChosenAction.Runs.ConvertAll(i => i.ToString()).ToArray()) + "] at " + ranAt + " open " + menu.open;
            End();
            return result;
        }

        // An entry without an action gives its id to the current screen's OnMenuItem.
        public static string ChooseWithoutAction()
        {
            Begin(1, 320, 240);
            AreaMenu menu = new AreaMenu();
            ObjectList items = new ObjectList();
            items.Add(SoftCommand.CreateWithId("One", 7));
            items.Add(SoftCommand.CreateWithId("Two", 9));
            menu.Show(items, 0);
            menu.selectedIndex = 1;
            menu.OnCommand(0);
            string result = "items [" + string.Join(",", screen.Items.ConvertAll(i => i.ToString()).ToArray()) + "] open " + menu.open;
            End();
            return result;
        }

        // A shown menu given an empty list, then none; and a new menu given an empty list.
        public static string ShowEmpty()
        {
            Begin(1, 320, 240);
            AreaMenu menu = new AreaMenu();
            menu.Show(Entries(3, 4), 1);
            Frame(menu);
            StringBuilder text = new StringBuilder(Describe(menu));
            menu.Show(new ObjectList(), 0);
            text.Append(" | ").Append(Describe(menu));
            menu.Show(null, 3);
            text.Append(" | ").Append(Describe(menu));
            AreaMenu fresh = new AreaMenu();
            fresh.Show(new ObjectList(), 0);
            text.Append(" | ").Append(Describe(fresh));
            End();
            return text.ToString();
        }

        // ---- The transition screen --------------------------------------------------------------

        // Shown with a top band of 30 and two waiting ticker texts, outside hall mode: what the
        // show leaves.
        public static string PanelShow(int scale)
        {
            UiPainter painter = Begin(scale, 300, 200);
            GameController.TopOffset = 30;
            painter.tickerTexts.Add("one");
            painter.tickerTexts.Add("two");
            OverlayScreen.IsActive = false;
            PanelScreen.Instance = null;
            PanelScreen panel = PanelScreen.GetInstance();
            panel.Show();
            panel.frameCount = 0;
            string result = "top " + GameController.TopOffset + " ticker " + painter.tickerTexts.Count() + " hall " + OverlayScreen.IsActive +
                            " current " + GameController.CurrentScreen.GetType().Name + " size " + GameController.ScreenWidth + "x" +
                            GameController.ScreenHeight + " view " + (int)ScreenScaler.Width + "x" + (int)ScreenScaler.Height + " emblem " +
                            (PanelScreen.EmblemImage != null) + " background " + (PanelScreen.BackgroundImage != null) + " screen pictures " +
                            (painter.pictures.quickButton != null);
            painter.LoadScreenImages();
            End();
            return result;
        }

        // `showings` showings as the triggers give them (Show, then frameCount 0), each followed
        // by the updates the controller gives the current screen while the transition screen is
        // current (at most 20): per showing the updates (0-based) on which the overlay was
        // prepared (a new area menu), the update after which the overlay was current, and
        // whether the emblem and the background are the pictures of the showing before.
        public static string PanelUpdates(int showings)
        {
            Begin(2, 300, 200);
            PanelScreen.Instance = null;
            PanelScreen.BackgroundImage = null;
            GameImage emblem = null, background = null;
            StringBuilder text = new StringBuilder();
            for (int showing = 0; showing < showings; showing++)
            {
                PanelScreen panel = PanelScreen.GetInstance();
                panel.Show();
                panel.frameCount = 0;
                List<int> prepared = new List<int>();
                int handed = -1;
                for (int update = 0; update < 20 && GameController.CurrentScreen == panel; update++)
                {
                    AreaMenu before = OverlayScreen.Panel;
                    panel.Update();
                    if (OverlayScreen.Panel != before && OverlayScreen.Panel != null)
                        prepared.Add(update);
                    if (GameController.CurrentScreen is OverlayScreen)
                        handed = update;
                }
                if (showing > 0)
                    text.Append(" | ");
                text.Append("prepared [").Append(string.Join(",", prepared.ConvertAll(i => i.ToString()).ToArray())).Append("] handed ")
                    .Append(handed).Append(" emblem ").Append(PanelScreen.EmblemImage == null ? "none" : PanelScreen.EmblemImage == emblem ? "same" : "new")
                    .Append(" background ").Append(PanelScreen.BackgroundImage == null ? "none" : PanelScreen.BackgroundImage == background ? "same" : "new");
                emblem = PanelScreen.EmblemImage;
                background = PanelScreen.BackgroundImage;
            }
            ((UiPainter)GameController.Painter).LoadScreenImages();
            End();
            return text.ToString();
        }

        // The map screen current right after the transition dropped the painter's screen
        // pictures: the top bar's buttons drawn on a recording surface; what that raised ("" for
        // nothing) and the number of surface calls.
        public static string FrameAfterTransition(int scale)
        {
            UiPainter painter = Begin(scale, 300, 200);
            GameScreen savedGame = GameScreen.Instance;
            SpriteSheet savedChat = ScreenBase.iconSheet;
            PanelScreen.Instance = null;
            PanelScreen.GetInstance().Show();
            ScreenBase.iconSheet = new SpriteSheet(PainterPictures.Picture(PainterPictures.ChatButtonName), painter.scale.MenuButtonWidth,
                                                   painter.scale.MenuButtonHeight);
            GameScreen.Instance = new ChromeGameScreen();
            GameController.CurrentScreen = GameScreen.Instance;
            DrawSurface surface = new DrawSurface();
            SurfaceRecording recording = new SurfaceRecording();
            recording.pictures = painter.pictures;
            surface.Recorder = recording;
            string raised = "";
            try
            {
                painter.DrawScreenFrame(surface);
            }
            catch (System.Exception failure)
            {
                raised = failure.GetType().Name;
            }
            string result = "raised '" + raised + "' calls " + recording.rows.Count / SurfaceRecording.RowWidth + " quick " + (painter.pictures.quickButton != null);
            GameScreen.Instance = savedGame;
            ScreenBase.iconSheet = savedChat;
            painter.LoadScreenImages();
            End();
            return result;
        }
    }
}
