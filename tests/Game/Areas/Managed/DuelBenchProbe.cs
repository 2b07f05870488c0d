using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.Screens;

namespace GameTests
{
    // One gem duel frame for the bench: the update and the paint of the 64 gems, the bars and
    // the effects on a recording surface (which draws nothing), with 50 homing particles alive
    // against none. The particles come from a pool and start again each frame (in both cases,
    // so that they do the same work apart from the effects).
    public static class DuelBenchProbe
    {
        const int EffectCount = 50;
        static ScrollingArea area;
        static DrawSurface surface;
        static DuelRecorder recorder;
        static DuelMover[] pool;

        // 1 once the duel is set up and a frame with effects draws more than one without.
        public static int Prepare()
        {
            try
            {
                return SetUp();
            }
            catch (System.Exception failure)
            {
                System.Console.Error.WriteLine("DuelBenchProbe: " + failure);
                return -1;
            }
        }

        static int SetUp()
        {
            if (ScreenMath.cosTable == null)
                ScreenMath.InitTables();
            GameDataCache.mapRequests = new MapRequests(new RecordingTransport());
            GameController.ScreenWidth = 480;
            GameController.ScreenHeight = GameController.FullHeight = 320;
            GameController.BottomBarHeight = 30;
            GameController.Font0 = null;
            UiComponent.Unit = 1;
            AreaBase.ResetTableForTests();
            ScrollingArea.ResetForTests();
            GameCharacter me = new GameCharacter();
            me.id = 1;
            GameSettings.Player = me;
            AreaBase.SeatCount = 2;
            ObjectList seats = new ObjectList();
            seats.Add(me);
            GameCharacter other = new GameCharacter();
            other.id = 2;
            seats.Add(other);
            area = ScrollingArea.GetInstance();
            area.JoinTable(3, 4, 1, 0, seats);
            sbyte[][] board = new sbyte[8][];
            for (int r = 0; r < 8; r++)
            {
                board[r] = new sbyte[8];
                for (int c = 0; c < 8; c++)
                    board[r][c] = (sbyte)((r * 3 + c * 2) % 5);
            }
            area.StartDuel(2, 30, board);
            for (int p = 0; p < 64; p++)
            {
                area.Gem(p).y = area.Gem(p).fallTarget;
                area.Gem(p).falling = 0;
            }
            area.Busy = false;
            recorder = new DuelRecorder();
            recorder.AddIcon(ScrollingArea.GemIcon, 24, 24 * 5);
            recorder.AddIcon(ScrollingArea.CursorIcon, 24, 48);
            recorder.AddIcon(ScrollingArea.PowerIcon, 16, 16);
            GameImage particles = new GameImage();
            particles.width = 11;
            particles.height = 11 * 6;
            recorder.Names[particles] = "particles";
            area.ParticleSheet = new SpriteSheet(particles, 11, 11);
            area.particlesLoaded = true;
            surface = new DrawSurface();
            surface.Recorder = recorder;
            pool = new DuelMover[EffectCount];
            for (int i = 0; i < EffectCount; i++)
                pool[i] = new DuelMover();
            recorder.CountOnly = true;
            WithoutEffects();
            int plain = recorder.Counted;
            WithEffects();
            return recorder.Counted > plain ? 1 : 0;
        }

        static void Frame()
        {
            recorder.Counted = 0;
            area.Update();
            area.Paint(surface);
        }

        // Puts the pool's particles back at their start; both cases do it, so that the bench
        // compares the frame's own work.
        static void ResetPool(bool add)
        {
            area.Effects.Clear();
            for (int i = 0; i < EffectCount; i++)
            {
                DuelMover e = pool[i];
                e.x = 40 + i * 3;
                e.y = 40 + i * 2;
                e.targetX = 400;
                e.targetY = 300;
                e.heading = 90;
                e.side = 1;
                e.turnRate = 10;
                e.speed = 4;
                e.frameCounter = 0;
                if (add)
                    area.Effects.Add(e);
            }
        }

        public static void WithEffects()
        {
            ResetPool(true);
            Frame();
        }

        public static void WithoutEffects()
        {
            ResetPool(false);
            Frame();
        }
    }
}
