using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace GameTests
{
    // The game's behaviour in the player with the map-tap screen as the current screen, at the
    // device's display scale (2 on the default device) or, for PlayerMapTapHost1, scale 1.
    public class PlayerMapTapHost : ScriptHost
    {
        protected virtual int TapScale { get { return 0; } }

        void LateUpdate()
        {
            if (!(GameController.CurrentScreen is PlayerMapTapScreen))
            {
                LoginFormExit.Leave();
                GameController.CurrentScreen = new PlayerMapTapScreen(TapScale);
            }
        }
    }

    public class PlayerMapTapHost1 : PlayerMapTapHost
    {
        protected override int TapScale { get { return 1; } }
    }

    // On black, under a camera at (40, 20) x s: a map sprite (value 9, table [2] = 5: frame 21)
    // at screen point (150, 150) x s, a decoration image (sprite frame 30's picture) at map
    // point (100, 120) and one at (600, 120), culled, and a pin (the placeholder picture) at map
    // point (200, 150). Each tap becomes World.tapPoint (pointer plus camera); the first is given
    // two walkers just under it, the second one; HandleMapTap's answer and the ring menu
    // double's calls are logged: "[tap] <n> handled <answer> ring <calls>". The first paint
    // logs "[tap] drawn <n> of 2 decorations".
    public class PlayerMapTapScreen : ScreenBase
    {
        readonly int scale;
        int updates, taps;
        RingMenuDouble ring;
        PlayingCard sprite;
        DecorationImage[] decorations;
        MapPin pin;
        bool counted;

        public PlayerMapTapScreen(int scale) { this.scale = scale; }

        static void UseScaleOne()
        {
            PlayerScaleOne.Begin();
            GameController.Font0 = new UiFont(0);
            GameController.Font2 = new UiFont(2);
            UiComponent.FontHeight0 = (sbyte)GameController.Font0.LineHeight();
            PlayerScaleOne.Finish();
            GameController.Font6 = new UiFont(6);
            Debug.Log("[tap] display scale 1");
        }

        void Place()
        {
            if (scale == 1)
                UseScaleOne();
            int s = UiComponent.Unit;
            MapObject.scale = s;
            UiPainter painter = (UiPainter)GameController.Painter;
            painter.LoadSpriteFrames();
            painter.SelectLabelSet(false);
            ring = RingMenuDouble.Install();
            MapCamera.instance = new MapCamera();
            MapCamera.manual = true;
            MapCamera.instance.x = 40 * s;
            MapCamera.instance.y = 20 * s;
            World.mapId = 26;
            World.mapWidth = 40;
            World.mapHeight = 40;
            World.tileCodes = new sbyte[40 * 40];
            for (int i = 0; i < World.tileCodes.Length; i++)
                World.tileCodes[i] = 80;
            if (GameController.World == null)
                GameController.World = new World();
            sprite = new PlayingCard();
            sprite.value = 9;
            sprite.frameTable[2] = 5;
            sprite.x = 150 * s;
            sprite.y = 150 * s;
            decorations = new DecorationImage[2];
            for (int i = 0; i < 2; i++)
            {
                decorations[i] = new DecorationImage();
                decorations[i].Init(i == 0 ? 100 : 600, 120, PainterPictures.Picture(PainterPictures.SpriteFrameStem + 30));
            }
            World.pinImage = PainterPictures.Picture(PainterPictures.SpritePlaceholderName);
            World.pinHeadSheet = null;
            NoticeScreen.GetInstance().Values[1] = 0;
            pin = new MapPin("Pin", 200, 150);
            GameSettings.Player = new GameCharacter();
            GameSettings.Player.id = 1;
            Debug.Log("[tap] placed at scale " + s + " camera " + (int)MapCamera.instance.x + " " + (int)MapCamera.instance.y + " top " + GameController.TopOffset + " shift " + (int)GameController.ShiftX);
        }

        public override void Update()
        {
            updates++;
            if (updates == 1)
                Place();
        }

        public override void ProcessInput()
        {
            if (updates < 1 || !GameController.PointerPressed)
                return;
            GameController.PointerPressed = false;
            taps++;
            int s = UiComponent.Unit;
            MapCamera camera = MapCamera.GetInstance();
            World.tapPoint.X = GameController.PointerX + (int)camera.x;
            World.tapPoint.Y = GameController.PointerY + (int)camera.y;
            int tx = World.tapPoint.X / s, ty = World.tapPoint.Y / s;
            GameSettings.Player.x = tx;
            GameSettings.Player.y = ty + 20;
            World.objects = new ObjectList();
            for (int i = 0; i < (taps == 1 ? 2 : 1); i++)
            {
                MapWalker walker = new MapWalker();
                walker.kind = 3;
                walker.id = 10 + i;
                walker.name = "Walker" + i;
                walker.x = tx;
                walker.y = ty + 5;
                World.objects.Add(walker);
            }
            ring.calls.Clear();
            bool handled = ((UiPainter)GameController.Painter).HandleMapTap();
            Debug.Log("[tap] " + taps + " handled " + (handled ? "true" : "false") + " ring " + string.Join(", ", ring.calls.ToArray()));
        }

        public override void Paint(DrawSurface surface)
        {
            GameController.BeginFullScreenDraw(surface);
            surface.SetColor(0x000000);
            surface.FillRect(0, 0, GameController.ScreenWidth, GameController.ScreenHeight);
            if (updates < 1)
                return;
            GameController.Painter.DrawMapSpriteA(surface, sprite);
            MapCamera camera = MapCamera.GetInstance();
            surface.Translate(-(int)camera.x, -(int)camera.y);
            DrawRecorderCount count = counted ? null : new DrawRecorderCount(surface);
            foreach (DecorationImage d in decorations)
                d.Paint(surface);
            if (count != null)
            {
                counted = true;
                Debug.Log("[tap] drawn " + count.Stop() + " of 2 decorations");
            }
            pin.Paint(surface);
            surface.Translate((int)camera.x, (int)camera.y);
        }
    }

    // Counts the region draws a surface makes while it is in place, drawing them as usual.
    sealed class DrawRecorderCount : ISurfaceRecorder
    {
        readonly DrawSurface surface;
        int regions;

        public DrawRecorderCount(DrawSurface surface)
        {
            this.surface = surface;
            surface.Recorder = this;
        }

        public int Stop()
        {
            surface.Recorder = null;
            return regions;
        }

        public void SetColor(int rgb) { }
        public bool FillRect(int x, int y, int width, int height) { return true; }
        public bool DrawRegion(GameImage image, float srcX, float srcY, int w, int h, int transform, int x, int y, int anchor)
        {
            regions++;
            return true;
        }
        public bool DrawTextureScaled(GameImage image, int x, int y, int width, int height, bool mirror) { return true; }
    }
}
