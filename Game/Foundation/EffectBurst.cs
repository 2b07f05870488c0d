using Game.Net;
using Game.Screens;
using MirelEngine;

namespace Game.Foundation
{
    // The weather of an area: many small particles over the map view, falling and scrolling with
    // the map at four depths. Kind 0 draws light grey streaks, kind 2 drifting sprites of the
    // particle sheet; kinds 1 and 3 (and any other) make no particles and stay registered until
    // replaced. World.OnMapEffect starts one and marks the running ones Ending: their particles
    // then vanish as they leave the view, and the burst unregisters with its last one.
    // Registered in GameController.Effects (AnimatedEffect.Register), which updates and paints
    // it every frame (main thread).
    public class EffectBurst : AnimatedEffect
    {
        // The weather sheet (frames 7 x 4 units), loaded once by the controller's shared
        // pictures; null until then (kind 2 then draws nothing).
        public static SpriteSheet ParticleSheet;
        // The sheet kind 2 draws with: the particle sheet, set when a kind-2 burst starts.
        public static SpriteSheet ActiveSheet;
        // The sheet MapBlip draws; null until loaded.
        public static SpriteSheet BlipSheet;

        public const int StreakColour = 0xDDDDDD;

        // BurstParticle items.
        public ObjectList Particles;
        // 0 streaks, 2 drifting sprites; 1, 3 and others none.
        public byte Kind;
        // The particles wanted, and once ending, the ones still alive.
        public int Count;

        public EffectBurst(int kind)
        {
            Particles = new ObjectList();
            Kind = (byte)kind;
            Count = 0;
            int width = GameController.ScreenWidth, height = GameController.ScreenHeight;
            float cameraX = CameraX(), cameraY = CameraY();
            if (Kind == 0)
            {
                Count = width * height / 1000 + 50;
                for (int i = 0; i < Count; i++)
                {
                    BurstParticle p = new BurstParticle();
                    p.x = ((int)cameraX - 20 + ScreenMath.Random(width / 5) * 5) * 10;
                    p.y = ((int)cameraY - 20 + ScreenMath.Random(height / 5) * 5) * 10;
                    p.Depth = ScreenMath.Random(4);
                    p.Size = 16 + 4 * ScreenMath.Random(3);
                    p.Sway = ScreenMath.RandomPick(-1, 1);
                    p.Phase = ScreenMath.Random(p.Size);
                    Particles.Add(p);
                }
            }
            else if (Kind == 2)
            {
                Count = width * height / 2000;
                ActiveSheet = ParticleSheet;
                for (int i = 0; i < Count; i++)
                {
                    BurstParticle p = new BurstParticle();
                    p.x = ((int)cameraX - GameController.CenterX + ScreenMath.NextRandom(2 * width)) * 10;
                    p.y = ((int)cameraY - GameController.CenterY + ScreenMath.NextRandom(2 * height)) * 10;
                    p.Depth = ScreenMath.Random(3) + 1;
                    p.Drift = ScreenMath.RandomPick(-1, 1);
                    Particles.Add(p);
                }
            }
        }

        // ---- Registration ----

        // Leaves the controller's effects.
        public override void Finish()
        {
            base.Finish();
            Debug.Log("Weather burst of kind " + Kind + " finished");
        }

        // The celebration of two characters (pair mode -3): a burst of drifting sprites, only
        // while the world's effect slot is free. True when one started.
        public static bool StartCelebration()
        {
            if (World.mapEffect != -1)
                return false;
            Register(new EffectBurst(2));
            return true;
        }

        // A short-lived sprite at (x, y) in the world's object list.
        public MapBlip AddBlip(int x, int y)
        {
            MapBlip blip = new MapBlip(this, x, y);
            World.objects.Add(blip);
            return blip;
        }

        // ---- Camera ----

        // The shared camera's position; (0, 0) before the camera exists. Read directly: the
        // stand-in's GetInstance logs every call, and this runs for every particle of a frame.
        static float CameraX() { return MapCamera.instance == null ? 0f : MapCamera.instance.x; }
        static float CameraY() { return MapCamera.instance == null ? 0f : MapCamera.instance.y; }

        // The map x a particle is drawn at: on the map plane at depth 2, scrolling 5/6 of the
        // map at depth 1, 2/3 at depth 0 and 7/6 at depth 3.
        public static int ParallaxX(BurstParticle p, float cameraX)
        {
            return (int)(cameraX * (2 - p.Depth) * 20 / 120 + p.x / 10);
        }

        // ---- Paint ----

        public override void Paint(DrawSurface surface)
        {
            if (Kind != 0 && Kind != 2)
                return;
            float cameraX = CameraX(), cameraY = CameraY();
            GameController.BeginScreenDraw(surface);
            surface.Translate(-(int)cameraX, -(int)cameraY);
            int n = Particles.Count();
            if (Kind == 0)
            {
                surface.SetColor(StreakColour);
                for (int i = 0; i < n; i++)
                {
                    BurstParticle p = (BurstParticle)Particles.Get(i);
                    surface.FillRect(ParallaxX(p, cameraX), p.y / 10, 1, p.Depth + 1);
                }
            }
            else if (ActiveSheet != null)
            {
                for (int i = 0; i < n; i++)
                {
                    BurstParticle p = (BurstParticle)Particles.Get(i);
                    ActiveSheet.DrawFrame(p.Drift == -1 ? 0 : 1, ParallaxX(p, cameraX), p.y / 10, 0, 0, surface);
                }
            }
            // What paints after the effects (the panels and dialogs) draws screen-relative.
            GameController.BeginFullScreenDraw(surface);
        }

        // ---- Update ----

        public override void Update()
        {
            if (Kind != 0 && Kind != 2)
                return;
            float cameraX = CameraX(), cameraY = CameraY();
            int height = GameController.ScreenHeight;
            for (int i = 0; i < Particles.Count();)
            {
                BurstParticle p = (BurstParticle)Particles.Get(i);
                bool kept;
                if (Kind == 0)
                {
                    p.y += p.Depth * 12 + 24;
                    p.x += p.Depth * 4 + 4;
                    p.Age++;
                    kept = p.y / 10 <= cameraY + height - (200 - p.Depth * 50) || Respawn(i, p, cameraX, cameraY);
                }
                else
                {
                    p.y += 20;
                    if (ScreenMath.Random(5) == 0)
                        p.Drift = -p.Drift;
                    p.x += p.Drift * 10;
                    kept = true;
                    if (p.y / 10 > cameraY + height - (3 - p.Depth) * 40)
                    {
                        p.Age++;
                        kept = p.Age > 5 || Ending ? Remove(i) : Respawn(i, p, cameraX, cameraY);
                    }
                }
                if (!kept)
                {
                    if (Particles.Count() == 0)
                        return;
                    continue;
                }
                Wrap(p, cameraX);
                i++;
            }
        }

        // Puts a particle that fell out of view back above it, or removes it once ending. False
        // when it was removed.
        bool Respawn(int index, BurstParticle p, float cameraX, float cameraY)
        {
            if (Ending)
                return Remove(index);
            p.x = ((int)cameraX - 20 + ScreenMath.Random((GameController.ScreenWidth + 40) / 5) * 5) * 10;
            p.y = ((int)cameraY - GameController.CenterY + ScreenMath.Random(GameController.ScreenHeight / 5) * 5) * 10;
            p.Depth = Kind == 3 ? ScreenMath.Random(3) : ScreenMath.Random(4);
            return true;
        }

        // Always false; the last particle gone finishes the burst.
        bool Remove(int index)
        {
            Particles.RemoveAt(index);
            Count = Particles.Count();
            if (Count == 0)
                Finish();
            return false;
        }

        static void Wrap(BurstParticle p, float cameraX)
        {
            int parallax = ParallaxX(p, cameraX);
            int span = GameController.ScreenWidth * 10 + 200;
            if (parallax < cameraX - 10)
                p.x += span;
            else if (parallax > cameraX + GameController.ScreenWidth + 10)
                p.x -= span;
        }
    }
}
