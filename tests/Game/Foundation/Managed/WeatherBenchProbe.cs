using System.Collections.Generic;
using Game.Foundation;
using Game.Screens;

namespace GameTests
{
    // The weather's cost per frame (bench_game_ui): a kind-0 burst on a 960 x 640 view (664
    // streaks) updated and painted, against the same 664 fills drawn alone, recorded from one of
    // its paints, with the same set-up of the surface.
    public static class WeatherBenchProbe
    {
        static DrawSurface surface;
        static EffectBurst burst;
        static int[] rects;

        // The number of fills of one frame.
        public static int Prepare()
        {
            if (ScreenMath.cosTable == null)
                ScreenMath.InitTables();
            ScreenMath.random = new RandomSource(3);
            GameController.ScreenWidth = 960;
            GameController.ScreenHeight = 640;
            GameController.FullHeight = 640;
            GameController.CenterX = 480;
            GameController.CenterY = 320;
            GameController.ShiftX = 0;
            GameController.TopOffset = 0;
            UiComponent.Zoom = 1f;
            MapCamera.instance = new MapCamera();
            MapCamera.instance.x = 200;
            MapCamera.instance.y = 100;
            surface = new DrawSurface();
            burst = new EffectBurst(0);
            DrawRecorder recorder = new DrawRecorder();
            surface.Recorder = recorder;
            burst.Paint(surface);
            surface.Recorder = null;
            List<int> all = new List<int>();
            foreach (int[] rect in recorder.Rects)
                all.AddRange(rect);
            rects = all.ToArray();
            return recorder.Rects.Count;
        }

        public static void Frame()
        {
            burst.Update();
            burst.Paint(surface);
        }

        public static void FillsAlone()
        {
            GameController.BeginScreenDraw(surface);
            surface.Translate(-200, -100);
            surface.SetColor(EffectBurst.StreakColour);
            for (int i = 0; i < rects.Length; i += 4)
                surface.FillRect(rects[i], rects[i + 1], rects[i + 2], rects[i + 3]);
            GameController.BeginFullScreenDraw(surface);
        }
    }
}
