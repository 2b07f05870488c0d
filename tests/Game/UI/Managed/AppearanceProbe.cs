using System.Collections.Generic;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace GameTests
{
    // The appearance screen and the painters' two-page input step on a fixture: templates 1 and
    // 2 of kind 50 for variant 1, 3 of kind 50 for variant 2, 5 of kind 20 for every variant, 6
    // of kind 20 held back (byte D 1), 7 of kind 30 (no part kind), 8 and 9 of kind 10 for
    // variant 2 only. The player wears items 2 (kind 50), 5 (kind 20) and 8 (kind 10). The
    // strip menu stands at (40, 30), 300 wide at scale 2 and 150 at scale 1, its strip 24 high,
    // Font3's line 14 high. A result reads "variant V page P choice C flash L,R pending 0/1 look
    // PV items I I I".
    public static class AppearanceProbe
    {
        public const int MenuX = 40, MenuY = 30, StripHeight = 24, LineHeight3 = 14;

        static bool kept;
        static int menuX, menuY, menuWidth, menuHeight, pointerX, pointerY;
        static bool pressed;
        static IUiPainter painter;
        static MessageBox box;

        static MapLabel Template(short id, int kind, int variant, int heldBack)
        {
            MapLabel label = new MapLabel();
            label.id = id;
            label.kind = -1;
            label.layer = (sbyte)kind;
            label.byteC = (sbyte)variant;
            label.byteD = (sbyte)heldBack;
            label.name = "T" + id;
            return label;
        }

        static ItemEntry Item(short id)
        {
            ItemEntry item = new ItemEntry();
            item.itemId = id;
            return item;
        }

        // The fixture at the scale; the screen opened on variant 1 with choice 0 unless told.
        public static AppearanceScreen Setup(int scale)
        {
            ProbeStatics.Keep();
            if (!kept)
            {
                kept = true;
                ListMenu menu0 = ListMenu.GetInstance();
                menuX = menu0.x;
                menuY = menu0.y;
                menuWidth = menu0.width;
                menuHeight = menu0.height;
                pointerX = GameController.PointerX;
                pointerY = GameController.PointerY;
                pressed = GameController.PointerPressed;
                painter = GameController.Painter;
                box = GameController.MessageBox;
            }
            UiPainter p = PainterProbe.Painter(scale);
            GameController.Painter = p;
            UiComponent.Unit = scale;
            // The strip menu measures its caption in Font0.
            GameController.Font0 = new LoggingFont(0);
            if (ScreenMath.random == null)
                ScreenMath.InitTables();
            DataTemplate[] templates = new DataTemplate[10];
            templates[1] = Template(1, 50, 1, 0);
            templates[2] = Template(2, 50, 1, 0);
            templates[3] = Template(3, 50, 2, 0);
            templates[5] = Template(5, 20, 0, 0);
            templates[6] = Template(6, 20, 0, 1);
            templates[7] = Template(7, 30, 0, 0);
            templates[8] = Template(8, 10, 2, 0);
            templates[9] = Template(9, 10, 2, 0);
            GameDataCache.Templates = templates;
            GameCharacter player = new GameCharacter();
            player.items = new ObjectList();
            player.AddItem(Item(2));
            player.AddItem(Item(5));
            player.AddItem(Item(8));
            player.facing = 2;
            GameSettings.Player = player;
            GameController.PointerPressed = false;
            ListMenu menu = ListMenu.GetInstance();
            menu.x = MenuX;
            menu.y = MenuY;
            menu.width = 150 * scale;
            ListMenu.stripHeight = StripHeight;
            UiComponent.FontHeight3 = LineHeight3;
            AppearanceScreen.Instance = null;
            AppearanceScreen screen = AppearanceScreen.GetInstance();
            return screen;
        }

        public static string State(AppearanceScreen screen)
        {
            GameCharacter player = GameSettings.Player;
            List<string> ids = new List<string>();
            for (int i = 0; i < player.items.Count(); i++)
                ids.Add(((ItemEntry)player.items.Get(i)).itemId.ToString());
            return "variant " + screen.variant + " page " + screen.page + " choice " + screen.choice + " flash " + screen.leftFlash + "," +
                   screen.rightFlash + " pending " + (GameController.PointerPressed ? 1 : 0) + " look " + player.variant + " items " +
                   string.Join(" ", ids.ToArray());
        }

        // The two-page input step at the scale for a press (or, with pending 0, only a pointer)
        // at (x, y), on a screen of variant 1 whose choice the fixture set to 1 without applying
        // it (so that an Open shows by its choice 0) and whose flashes are 0.
        public static string Press(int scale, int x, int y, int pending)
        {
            AppearanceScreen screen = Setup(scale);
            screen.variant = 1;
            screen.Open();
            screen.variant = 0;
            screen.choice = 1;
            GameController.PointerX = x;
            GameController.PointerY = y;
            GameController.PointerPressed = pending != 0;
            GameController.Painter.HandleTwoPageInput();
            return State(screen);
        }

        // Steps from the choice (after Open of the variant) by each of the steps in turn: the
        // state after each.
        public static string[] Steps(int scale, int variant, int start, int[] steps)
        {
            AppearanceScreen screen = Setup(scale);
            screen.variant = (sbyte)variant;
            screen.Open();
            screen.choice = start;
            List<string> results = new List<string>();
            foreach (int d in steps)
            {
                screen.Step(d);
                results.Add(State(screen));
            }
            return results.ToArray();
        }

        // Opens variant a, steps to choice 1, then opens variant b.
        public static string SwitchVariant(int scale, int a, int b)
        {
            AppearanceScreen screen = Setup(scale);
            screen.variant = (sbyte)a;
            screen.Open();
            screen.Step(1);
            screen.variant = (sbyte)b;
            screen.Open();
            return State(screen);
        }

        // Shows the screen: "menu W x H count N soft S caption 'T' current 0/1 middle 'L' id I
        // sheet W H items N" (the five items of a new look follow the three worn ones).
        public static string Show(int scale)
        {
            AppearanceScreen screen = Setup(scale);
            ((UiPainter)GameController.Painter).lazySheet = null;
            screen.Show();
            ListMenu menu = ListMenu.GetInstance();
            SpriteSheet sheet = ((UiPainter)GameController.Painter).lazySheet;
            string result = "menu " + menu.width + " x " + menu.height + " count " + menu.count + " soft " + menu.softAState + " caption '" +
                            menu.caption + "' current " + (GameController.CurrentScreen == screen ? 1 : 0) + " middle '" +
                            screen.MiddleCommand.Label + "' id " + screen.MiddleCommand.Id + " sheet " +
                            (sheet == null ? "none" : sheet.frameWidth + " " + sheet.frameHeight) + " facing " + GameSettings.Player.facing +
                            " | " + State(screen);
            return result;
        }

        // The server's answer to the shown screen's confirm: "box 'T' mode M current C" (the
        // open box's text, empty when none is open, its mode and the current screen's class).
        public static string Saved(int scale, bool ok)
        {
            AppearanceScreen screen = Setup(scale);
            GameController.MessageBox = new MessageBox();
            screen.Show();
            GameController.ShowWaitMessage("waiting");
            screen.OnSaved(ok);
            MessageBox b = GameController.MessageBox;
            ScreenBase current = GameController.CurrentScreen;
            return "box '" + (GameController.ActiveDialog == b ? b.text : "") + "' mode " + b.mode + " current " +
                   (current == null ? "none" : current.GetType().Name);
        }

        // The widths of the two tab captions (entry 311) in the Font3 the controller makes at
        // the scale.
        public static int[] CaptionWidths(int scale)
        {
            PainterProbe.UseScale(scale);
            GameTexts.InitTables();
            UiFont font = new UiFont(3);
            return new int[] { font.MeasureString(GameTexts.List311[0]), font.MeasureString(GameTexts.List311[1]) };
        }

        public static void Restore()
        {
            if (!kept)
                return;
            ListMenu menu = ListMenu.GetInstance();
            menu.x = menuX;
            menu.y = menuY;
            menu.width = menuWidth;
            menu.height = menuHeight;
            GameController.PointerX = pointerX;
            GameController.PointerY = pointerY;
            GameController.PointerPressed = pressed;
            GameController.Painter = painter;
            GameController.MessageBox = box;
            AppearanceScreen.Instance = null;
            ProbeStatics.Restore();
        }
    }
}
