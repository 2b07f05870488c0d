using Game.Foundation;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace GameTests
{
    // The game's behaviour in the player with the chrome screen as the current screen, at the
    // device's display scale (2 on the default device).
    public class PlayerChromeHost : ScriptHost
    {
        protected virtual int ChromeScale { get { return 0; } }

        void LateUpdate()
        {
            if (!(GameController.CurrentScreen is PlayerChromeScreen))
            {
                LoginFormExit.Leave();
                GameController.CurrentScreen = new PlayerChromeScreen(ChromeScale);
            }
        }
    }

    // The same with the screen switching the game to display scale 1 first.
    public class PlayerChromeHost1 : PlayerChromeHost
    {
        protected override int ChromeScale { get { return 1; } }
    }

    // A screen with the bottom bar, three soft keys ("Left", "Mid", "Right") and three command
    // buttons at their own places (x a quarter, half and three quarters of the width, y 100 s).
    // At scale 2 it lays the game out on the frame (960 x 640), at scale 1 on 320 x 480. Each
    // update logs "[chrome] update <n> armed <a1> <a2> <a3> states <l> <m> <r>"; a command that
    // runs logs "[chrome] ran <name>". On update BadMapUpdate it picks the background colour of a
    // map whose layer is shorter than the tile index (the controller's frame guard logs the index
    // error) and logs "[chrome] background mode <mode>" on the next.
    public class PlayerChromeScreen : ScreenBase
    {
        public const int BadMapUpdate = 30;

        sealed class Logged : IUiAction
        {
            readonly string name;
            public Logged(string name) { this.name = name; }
            public void Run() { Debug.Log("[chrome] ran " + name); }
        }

        readonly int scale;
        int updates;
        SoftCommand[] keys;

        public PlayerChromeScreen(int scale) { this.scale = scale; }

        void Open()
        {
            if (scale == 1)
            {
                ScriptHost.DisplayScale = 1;
                ScreenScaler.Density = 1;
                GameController.ResourceSet = 1;
                UiComponent.Unit = 1;
                GameController.Font0 = new UiFont(0);
                GameController.Font2 = new UiFont(2);
                GameController.Font9 = new UiFont(9);
                UiComponent.FontHeight0 = (sbyte)GameController.Font0.LineHeight();
                GameController.Painter = new UiPainter1x();
                ScreenScaler.Width = 320;
                ScreenScaler.Height = 480;
                GameController.Relayout(320, 480);
            }
            else
            {
                // The frame's own size, which the controller's keyboard step keeps applying.
                ScreenScaler.Width = 960;
                ScreenScaler.Height = 640;
                GameController.Relayout(960, 640);
            }
            UiPainter painter = (UiPainter)GameController.Painter;
            painter.LoadSharedImages();
            painter.LoadScreenImages();
            keys = new SoftCommand[] {
                new SoftCommand("Left", new Logged("key 1")), new SoftCommand("Mid", new Logged("key 2")), new SoftCommand("Right", new Logged("key 3")),
            };
            int w = GameController.ScreenWidth, s = UiComponent.Unit;
            string[] names = { "button 0", "button 1", "button 2" };
            SoftCommand[] buttons = new SoftCommand[3];
            for (int k = 0; k < 3; k++)
            {
                buttons[k] = new SoftCommand("B" + k, new Logged(names[k]));
                buttons[k].OptionA = w * (k + 1) / 4;
                buttons[k].OptionB = 100 * s;
            }
            LeftCommand = buttons[0];
            MiddleCommand = buttons[1];
            RightCommand = buttons[2];
            Debug.Log("[chrome] opened " + painter.GetType().Name + " screen " + w + " x " + GameController.FullHeight + " bar " +
                      GameController.BottomBarHeight);
        }

        public override void Update()
        {
            updates++;
            if (updates == 1)
                Open();
            if (updates == BadMapUpdate)
            {
                ScreenBase.BackgroundMode = 5;
                World.mapWidth = 1;
                World.tileCodes = new sbyte[4];
                World.mapHeight = 4;
                World.cellGraphics = new short[3];
                GameController.Painter.PickBackgroundColour();
            }
            if (updates == BadMapUpdate + 1)
                Debug.Log("[chrome] background mode " + ScreenBase.BackgroundMode);
        }

        public override void ProcessInput()
        {
            if (keys == null)
                return;
            UiPainter painter = (UiPainter)GameController.Painter;
            painter.HandleSoftKeys(keys[0], keys[1], keys[2]);
            base.ProcessInput();
            Debug.Log("[chrome] update " + updates + " armed " + (painter.softKeyArmed1 ? 1 : 0) + " " + (painter.softKeyArmed2 ? 1 : 0) + " " +
                      (painter.softKeyArmed3 ? 1 : 0) + " states " + LeftKeyState + " " + MiddleKeyState + " " + RightKeyState);
        }

        public override void Paint(DrawSurface surface)
        {
            GameController.BeginFullScreenDraw(surface);
            surface.SetColor(0x000000);
            surface.FillRect(0, 0, GameController.ScreenWidth, GameController.FullHeight);
            if (keys == null)
                return;
            IUiPainter painter = GameController.Painter;
            painter.DrawBottomBar(surface);
            painter.DrawSoftKeys(surface, keys[0], keys[1], keys[2]);
            base.Paint(surface);
        }
    }
}
