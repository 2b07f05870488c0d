using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace GameTests
{
    // The game's behaviour in the player with a screen that draws the two-page panel under the
    // strip menu's origin and a companion following a leader that walks right 2 px a frame for
    // 100 frames (PlayerPanelHost1: display scale 1). Logs "[panel] origin <x> <y> strip <sh>
    // width <mw> font3 <lh> top <t> shift <x> sheet <w> <h>" once and "[companion] <frame>
    // leader <x> <y> at <x> <y> waypoints <n>" every 10 frames.
    public class PlayerPanelHost : ScriptHost
    {
        protected virtual int PanelScale { get { return 0; } }

        void LateUpdate()
        {
            if (GameController.CurrentScreen == null || !(GameController.CurrentScreen is PlayerPanelScreen))
            {
                LoginFormExit.Leave();
                GameController.CurrentScreen = new PlayerPanelScreen(PanelScale);
            }
        }
    }

    public class PlayerPanelHost1 : PlayerPanelHost
    {
        protected override int PanelScale { get { return 1; } }
    }

    public class PlayerPanelScreen : ScreenBase
    {
        const int RecordId = 5;
        readonly int scale;
        int updates;
        GameCharacter leader;
        CompanionEntity companion;

        public PlayerPanelScreen(int scale) { this.scale = scale; }

        void Start()
        {
            if (scale == 1)
            {
                ScriptHost.DisplayScale = 1;
                ScreenScaler.Density = 1;
                GameController.ResourceSet = 1;
                UiComponent.Unit = 1;
                MapObject.scale = 1;
                GameController.Font0 = new UiFont(0);
                GameController.Font3 = new UiFont(3);
                UiComponent.FontHeight0 = (sbyte)GameController.Font0.LineHeight();
                UiComponent.FontHeight3 = (sbyte)GameController.Font3.LineHeight();
                UiPainter1x painter1 = new UiPainter1x();
                painter1.LoadSharedImages();
                GameController.Painter = painter1;
                ScreenScaler.Width = 480;
                ScreenScaler.Height = 320;
                GameController.Relayout(480, 320);
            }
            UiPainter painter = (UiPainter)GameController.Painter;
            painter.LoadTabSheet();
            ListMenu menu = ListMenu.GetInstance();
            menu.x = 0;
            menu.y = 0;
            menu.width = GameController.ScreenWidth;
            Debug.Log("[panel] origin " + menu.x + " " + menu.y + " strip " + ListMenu.stripHeight + " width " + menu.width + " font3 " +
                      UiComponent.FontHeight3 + " top " + GameController.TopOffset + " shift " + GameController.ShiftX + " sheet " +
                      (painter.lazySheet == null ? "none" : painter.lazySheet.frameWidth + " " + painter.lazySheet.frameHeight));

            World.mapWidth = 40;
            World.mapHeight = 20;
            World.tileCodes = new sbyte[40 * 20];
            for (int i = 0; i < World.tileCodes.Length; i++)
                World.tileCodes[i] = (sbyte)MapWalker.FloorTile;
            MapLabel label = new MapLabel();
            label.id = RecordId;
            label.byteC = 2;
            DataTemplate[] templates = new DataTemplate[RecordId + 1];
            templates[RecordId] = label;
            GameDataCache.Templates = templates;
            leader = new GameCharacter();
            leader.x = 100;
            leader.y = 100;
            leader.companionId = RecordId;
            leader.scoreComplement = 100;
            leader.firstPanelText = "Ada";
            leader.secondPanelText = "12";
            GameSettings.Player = leader;
            companion = new CompanionEntity(leader);
        }

        public override void Update()
        {
            updates++;
            if (updates == 1)
                Start();
            if (updates <= 100)
            {
                leader.x += 2;
                leader.facing = MapWalker.faceBack;
            }
            companion.Update();
            if (updates % 10 == 0)
                Debug.Log("[companion] " + updates + " leader " + leader.x + " " + leader.y + " at " + companion.x + " " + companion.y + " waypoints " +
                          companion.waypoints.Count());
        }

        public override void Paint(DrawSurface surface)
        {
            GameController.BeginFullScreenDraw(surface);
            surface.SetColor(0x000000);
            surface.FillRect(0, 0, GameController.ScreenWidth, GameController.FullHeight);
            if (updates == 0)
                return;
            ListMenu menu = ListMenu.GetInstance();
            GameController.BeginScreenDraw(surface);
            surface.Translate(menu.x, menu.y);
            GameController.Painter.DrawTwoPagePanel(surface, 0, 1, 0, 0);
        }
    }
}
