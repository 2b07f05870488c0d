using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace GameTests
{
    // The game's behaviour in the player with a screen that starts the guide's first lesson and
    // owns it, at the device's display scale (PlayerGuideHost1: scale 1). Logs "[guide] box <y>
    // <h> next <x> <w> logical <w> <h> screen <w> <h> page <p> of <n> active <0|1>" at the start
    // and after every page change, and the pointers the lesson placed.
    public class PlayerGuideHost : ScriptHost
    {
        protected virtual int GuideScale { get { return 0; } }

        void LateUpdate()
        {
            if (GameController.CurrentScreen == null || !(GameController.CurrentScreen is PlayerGuideOwner))
            {
                LoginFormExit.Leave();
                GameController.CurrentScreen = new PlayerGuideOwner(GuideScale);
            }
        }
    }

    public class PlayerGuideHost1 : PlayerGuideHost
    {
        protected override int GuideScale { get { return 1; } }
    }

    public class PlayerGuideOwner : ScreenBase
    {
        readonly int scale;
        int updates;
        string last = "";

        public PlayerGuideOwner(int scale) { this.scale = scale; }

        static void UseScaleOne()
        {
            PlayerScaleOne.Begin();
            MapObject.scale = 1;
            GameController.Font0 = new UiFont(0);
            GameController.Font3 = new UiFont(3);
            UiComponent.FontHeight0 = (sbyte)GameController.Font0.LineHeight();
            UiComponent.FontHeight3 = (sbyte)GameController.Font3.LineHeight();
            PlayerScaleOne.Finish();
        }

        void StartLesson()
        {
            if (scale == 1)
                UseScaleOne();
            World.mapId = 0;
            TutorialGuide guide = new TutorialGuide();
            GameController.Guide = guide;
            guide.NextStepFirstLesson();
            // The lesson belongs to this screen here, in place of the game screen.
            TutorialGuide.Owner = this;
            for (int i = 0; i < World.objects.Count(); i++)
            {
                UiElement e = World.objects.Get(i) as UiElement;
                if (e != null && e.kind == TutorialGuide.PointerKind)
                    Debug.Log("[guide] pointer " + e.x + " " + e.y);
            }
        }

        public override void Update()
        {
            updates++;
            if (updates == 1)
                StartLesson();
            TutorialGuide g = GameController.Guide as TutorialGuide;
            if (g == null)
                return;
            int s = UiComponent.Unit;
            string now = "[guide] box " + g.boxY + " " + g.boxHeight + " next " + ((int)ScreenScaler.Width - g.margin - 30 * s) + " " + 40 * s +
                         " logical " + (int)ScreenScaler.Width + " " + (int)ScreenScaler.Height + " screen " + GameController.ScreenWidth + " " +
                         GameController.FullHeight + " page " + g.page + " of " + g.PageCount + " active " + (TutorialGuide.Active ? 1 : 0);
            if (now != last)
            {
                last = now;
                Debug.Log(now);
            }
        }

        public override void Paint(DrawSurface surface)
        {
            GameController.BeginFullScreenDraw(surface);
            surface.SetColor(0x000000);
            surface.FillRect(0, 0, GameController.ScreenWidth, GameController.FullHeight);
        }
    }
}
