using Game.Foundation;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace GameTests
{
    // The game's behaviour in the player with the strip-menu screen as the current screen, at
    // the device's display scale (2 on the default device).
    public class PlayerMenuHost : ScriptHost
    {
        protected virtual int MenuScale { get { return 0; } }

        void LateUpdate()
        {
            if (!(GameController.CurrentScreen is PlayerMenuScreen))
            {
                LoginFormExit.Leave();
                GameController.CurrentScreen = new PlayerMenuScreen(MenuScale);
            }
        }
    }

    // The same with the screen switching the game to display scale 1 (painter, fonts, layout
    // unit, the logical screen 320 x 480) before it opens the menu.
    public class PlayerMenuHost1 : PlayerMenuHost
    {
        protected override int MenuScale { get { return 1; } }
    }

    // A screen that opens the strip menu with 12 labels (the fourth one of 9 characters) and a
    // close mark, selects item 5 and scrolls it into view, gives item 4 a highlight value; on
    // every update it feeds the menu one HandleTouch and one UpdateScroll and logs "[menu] update
    // <n> offset <current> target <target> velocity <v>" and, for a tap, "[menu] update <n>
    // tapped <answer> at offset <offset before the frame>". Item 4's tag is put back to 0 on
    // every update, so each paint shows its highlight frame. On update BadIndexUpdate it asks
    // for an item value beyond the items (the controller's frame guard logs the index error).
    public class PlayerMenuScreen : ScreenBase
    {
        public const int BadIndexUpdate = 30;
        public static readonly string[] Labels = {
            "Alpha", "Bravo", "Charlie", "Deltaforc", "Echo", "Foxtrot", "Golf", "Hotel", "India", "Juliett", "Kilo", "Lima",
        };

        readonly int scale;
        int updates;

        public PlayerMenuScreen(int scale) { this.scale = scale; }

        static void UseScaleOne()
        {
            PlayerScaleOne.Begin();
            GameController.Font0 = new UiFont(0);
            GameController.Font2 = new UiFont(2);
            GameController.Font10 = new UiFont(10, GameController.MessageFontFile);
            UiComponent.FontHeight0 = (sbyte)GameController.Font0.LineHeight();
            PlayerScaleOne.Finish();
            Debug.Log("[menu] display scale 1");
        }

        void OpenTheMenu()
        {
            if (scale == 1)
                UseScaleOne();
            int s = UiComponent.Unit;
            GameController.Painter.LoadScreenImages();
            ListMenu menu = ListMenu.GetInstance();
            menu.Open("Caption", 300 * s, 200 * s, Labels.Length, 0, Labels);
            // Near the screen's left edge: the strip keeps its selected cell within screen x 0 to
            // its visible room, which matches the box only there.
            menu.x = 10 * s;
            menu.leadingInset = true;
            menu.SetTitleAndSelection("Caption", 5);
            menu.ScrollTo(5);
            menu.SetItemValue(1, 4);
            Debug.Log("[menu] opened at " + menu.x + ", " + menu.y + " width " + menu.width + " caption width " + menu.captionWidth +
                      " item width " + menu.itemWidth + " strip " + ListMenu.stripHeight + " max " + ListMenu.maxOffset +
                      " label 3 " + menu.labels[3]);
        }

        public override void Update()
        {
            updates++;
            if (updates == 1)
                OpenTheMenu();
            ListMenu menu = ListMenu.GetInstance();
            menu.tags[4] = 0;
            if (updates == BadIndexUpdate)
                menu.SetItemValue(1, Labels.Length);
        }

        public override void ProcessInput()
        {
            ListMenu menu = ListMenu.GetInstance();
            float before = ListMenu.currentOffset;
            int answer = menu.HandleTouch();
            if (answer != 0)
                Debug.Log("[menu] update " + updates + " tapped " + answer + " at offset " + (int)before);
            menu.UpdateScroll();
            Debug.Log("[menu] update " + updates + " offset " + ListMenu.currentOffset + " target " + ListMenu.targetOffset +
                      " velocity " + menu.velocity);
        }

        public override void Paint(DrawSurface surface)
        {
            GameController.BeginFullScreenDraw(surface);
            surface.SetColor(0x000000);
            surface.FillRect(0, 0, GameController.ScreenWidth, GameController.ScreenHeight);
            if (updates >= 1)
                ListMenu.GetInstance().Paint(surface);
        }

        public override void OnCloseButton() { Debug.Log("[menu] close requested"); }
    }
}
