using Game.Foundation;
using Game.UI;

namespace GameTests
{
    // What the UI benchmark (bench/GameUiBenchmark.cpp) runs: one frame of 20 panels (plain and
    // tab panels of every style, varied sizes) and 20 tiled frames (plain and titled) through the
    // scale-2 painter, against replaying the surface calls the same frame makes, recorded once.
    // Both draw on a real surface.
    public static class PainterBenchProbe
    {
        static UiPainter painter;
        static DrawSurface surface;
        static SurfaceRecording recording;

        // The painter at scale 2 with its shared pictures, and the frame's calls recorded;
        // answers the number of surface calls of one frame (-1 when the painter could not be
        // made).
        public static int Prepare()
        {
            painter = PainterProbe.Painter(2);
            if (painter == null || painter.pictures.framePieces == null)
                return -1;
            surface = new DrawSurface();
            recording = new SurfaceRecording();
            recording.pictures = painter.pictures;
            surface.Recorder = recording;
            PaintFrame();
            surface.Recorder = null;
            recording.Freeze();
            return recording.images.Count;
        }

        static void PaintFrame()
        {
            for (int i = 0; i < 10; i++)
            {
                painter.DrawPanel(surface, 10 + i * 7, 20 + i * 5, 170 + i * 33, 150 + i * 29, 0, 0, i % 3, i % 2 == 0 ? -1 : i);
                painter.DrawTabPanel(surface, 5 + i * 9, 40 + i * 3, 200 + i * 27, 160 + i * 31, i % 3, i % 3 == 0 ? 4 : -1, i % 2 == 0);
            }
            for (int i = 0; i < 10; i++)
            {
                painter.DrawFrame(surface, 8 + i * 6, 30 + i * 4, 150 + i * 37, 100 + i * 41);
                painter.DrawTitledFrame(surface, 12 + i * 5, 10 + i * 6, 180 + i * 29, 90 + i * 35);
            }
        }

        public static int ThroughPainter()
        {
            PaintFrame();
            return 0;
        }

        public static int Replayed()
        {
            recording.Replay(surface);
            return 0;
        }
    }
}
