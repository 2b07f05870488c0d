using System.Collections.Generic;
using System.Text;
using Game.Foundation;
using Game.Net;
using Game.Screens;

namespace GameTests
{
    // Records what drawing code hands a surface: fills and regions with their map coordinates
    // (before the surface's translation), and the colours set.
    public sealed class DrawRecorder : ISurfaceRecorder
    {
        public readonly List<string> Calls = new List<string>();
        public readonly List<int[]> Rects = new List<int[]>();
        public readonly List<int[]> Regions = new List<int[]>();
        public void SetColor(int rgb) { Calls.Add("color " + rgb.ToString("X6")); }
        public bool FillRect(int x, int y, int width, int height)
        {
            Calls.Add("rect " + x + " " + y + " " + width + " " + height);
            Rects.Add(new int[] { x, y, width, height });
            return false;
        }
        public bool DrawRegion(GameImage image, float srcX, float srcY, int w, int h, int transform, int x, int y, int anchor)
        {
            Calls.Add("region " + (int)srcX + " " + (int)srcY + " " + w + " " + h + " t" + transform + " at " + x + " " + y + " a" + anchor);
            Regions.Add(new int[] { x, y, w, h, transform });
            return false;
        }
        public bool DrawTextureScaled(GameImage image, int x, int y, int width, int height, bool mirror) { return false; }

        // An image of that size without a texture (tests without a graphics device draw only
        // on a recorder, which stops every draw before the texture is used).
        public static GameImage Image(int width, int height)
        {
            GameImage image = (GameImage)System.Runtime.Serialization.FormatterServices.GetUninitializedObject(typeof(GameImage));
            image.width = width;
            image.height = height;
            return image;
        }
    }

    // Weather bursts on a screen and camera of the test's own: their particles, parallax,
    // ending and registration, the blips, the world's start of an effect and the celebration.
    public static class WeatherProbe
    {
        static EffectBurst burst;

        public static void Reset(int width, int height, int seed)
        {
            if (ScreenMath.cosTable == null)
                ScreenMath.InitTables();
            ScreenMath.random = new RandomSource(seed);
            GameController.ScreenWidth = width;
            GameController.ScreenHeight = height;
            GameController.FullHeight = height;
            GameController.CenterX = width / 2;
            GameController.CenterY = height / 2;
            GameController.Effects = new ObjectList();
            UiComponent.Zoom = 1f;
            MapCamera.instance = new MapCamera();
            World.objects = new ObjectList();
            World.mapEffect = -1;
            if (GameController.World == null)
                GameController.World = new World();
            EffectBurst.ParticleSheet = null;
            EffectBurst.ActiveSheet = null;
            burst = null;
        }

        // A sheet of two 14 x 8 frames as the active one (no texture: the recorder draws nothing).
        public static void GiveSheet()
        {
            EffectBurst.ActiveSheet = new SpriteSheet(DrawRecorder.Image(14, 16), 14, 8);
        }

        public static void SetCamera(float x, float y)
        {
            MapCamera.instance.x = x;
            MapCamera.instance.y = y;
        }

        // A new burst, registered: its particle count.
        public static int Start(int kind)
        {
            burst = new EffectBurst(kind);
            EffectBurst.Register(burst);
            return burst.Particles.Count();
        }

        public static int Particles() { return burst.Particles.Count(); }
        public static int Count() { return burst.Count; }
        public static int Registered() { return GameController.Effects.Count(); }
        public static bool IsRegistered() { return Holds(GameController.Effects, burst); }

        static bool Holds(ObjectList list, object value)
        {
            for (int i = 0; i < list.Count(); i++)
                if (list.Get(i) == value)
                    return true;
            return false;
        }
        public static void SetEnding() { burst.Ending = true; }

        // Updates through the controller's list, as the controller does each frame.
        public static void UpdateAll(int frames)
        {
            for (int i = 0; i < frames; i++)
                for (int j = GameController.Effects.Count() - 1; j >= 0; j--)
                    ((EffectBurst)GameController.Effects.Get(j)).Update();
        }

        // "min max" of the particles' depths, sizes, sways and phases: "depth 0-3 size 16-24 ..."
        public static string Ranges()
        {
            int[] lo = { 99, 99, 99, 99, 99 }, hi = { -99, -99, -99, -99, -99 };
            for (int i = 0; i < burst.Particles.Count(); i++)
            {
                BurstParticle p = (BurstParticle)burst.Particles.Get(i);
                int[] v = { p.Depth, p.Size, p.Sway, p.Phase - p.Size, p.Drift };
                for (int k = 0; k < 5; k++)
                {
                    if (v[k] < lo[k]) lo[k] = v[k];
                    if (v[k] > hi[k]) hi[k] = v[k];
                }
            }
            return "depth " + lo[0] + ".." + hi[0] + " size " + lo[1] + ".." + hi[1] + " sway " + lo[2] + ".." + hi[2]
                + " phase-size " + lo[3] + ".." + hi[3] + " drift " + lo[4] + ".." + hi[4];
        }

        // Keeps one particle of the given depth at (x, y) in tenths.
        public static void OneParticle(int depth, int x, int y)
        {
            burst.Particles.Clear();
            BurstParticle p = new BurstParticle();
            p.Depth = depth;
            p.x = x;
            p.y = y;
            p.Drift = 1;
            burst.Particles.Add(p);
            burst.Count = 1;
        }

        // Paints the burst: "colour N rects: x,y,w,h ..." (map coordinates) and "then T,T" for the
        // surface's translation while drawing was set up (read after the paint: the full-screen
        // set-up it ends with).
        public static string Paint()
        {
            DrawSurface surface = new DrawSurface();
            DrawRecorder recorder = new DrawRecorder();
            surface.Recorder = recorder;
            burst.Paint(surface);
            StringBuilder text = new StringBuilder();
            foreach (string call in recorder.Calls)
                text.Append(text.Length > 0 ? "; " : "").Append(call);
            return text.ToString();
        }

        // The screen x of the first particle drawn: its map x less the camera's (truncated).
        public static int ScreenX()
        {
            DrawSurface surface = new DrawSurface();
            DrawRecorder recorder = new DrawRecorder();
            surface.Recorder = recorder;
            burst.Paint(surface);
            int[] where = recorder.Rects.Count > 0 ? recorder.Rects[0] : recorder.Regions[0];
            return where[0] - (int)MapCamera.instance.x;
        }

        // Every particle within the view's wrap band after an update: the largest distance out.
        public static int WorstOutside()
        {
            float cx = MapCamera.instance.x;
            int worst = 0;
            for (int i = 0; i < burst.Particles.Count(); i++)
            {
                int p = EffectBurst.ParallaxX((BurstParticle)burst.Particles.Get(i), cx);
                int outside = p < cx - 10 ? (int)(cx - 10) - p : p > cx + GameController.ScreenWidth + 10 ? p - (int)(cx + GameController.ScreenWidth + 10) : 0;
                if (outside > worst)
                    worst = outside;
            }
            return worst;
        }

        // ---- Blips ----

        // Updates a new blip until it leaves the world's objects: the number of updates it took
        // (-1 past 1000), and "frame F" it drew with.
        public static string BlipLife()
        {
            MapBlip blip = burst.AddBlip(30, 40);
            if (!Holds(World.objects, blip))
                return "not added";
            int n = 0;
            while (Holds(World.objects, blip) && n <= 1000)
            {
                blip.Update();
                n++;
            }
            return "updates " + n + " frame " + blip.mover.mode + " at " + blip.x + "," + blip.y;
        }

        // ---- World and celebration ----

        // The world's start of an effect: "ending E registered R kinds K,..." afterwards.
        public static string WorldStart(int kind)
        {
            World.OnMapEffect((sbyte)kind);
            return Effects();
        }

        public static string Effects()
        {
            StringBuilder text = new StringBuilder();
            for (int i = 0; i < GameController.Effects.Count(); i++)
            {
                EffectBurst b = (EffectBurst)GameController.Effects.Get(i);
                text.Append(i > 0 ? ", " : "").Append("kind ").Append(b.Kind).Append(b.Ending ? " ending" : "").Append(" particles ").Append(b.Particles.Count());
            }
            return text.ToString();
        }

        public static string Celebrate(int slot)
        {
            World.mapEffect = (sbyte)slot;
            bool started = EffectBurst.StartCelebration();
            return (started ? "started " : "none ") + Effects();
        }
    }
}
