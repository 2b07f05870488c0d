using Game.Foundation;
using Game.UI;

namespace GameTests
{
    // What the UI benchmark's strip-menu pair runs (bench/GameUiBenchmark.cpp): one frame of the
    // strip menu with 30 items at scale 2 (the touch step of a finger held on the strip, the
    // scroll step, the paint) against replaying the surface and text calls of that frame's
    // paint, recorded once. Both draw on a real surface; texts need the GUI pass, so on both
    // sides the fonts take their calls without drawing them.
    public static class MenuBenchProbe
    {
        static DrawSurface surface;
        static SurfaceRecording recording;

        // Answers the number of recorded calls of one frame (-1 when the painter could not be
        // made).
        public static int Prepare()
        {
            UiPainter painter = MenuProbe.UseScale(2);
            if (painter == null || painter.pictures.panelCorners == null)
                return -1;
            MenuProbe.Fresh(2);
            MenuProbe.UseScale(2);
            foreach (RecordingFont font in MenuProbe.fonts[2])
                font.draw = false;
            ListMenu menu = ListMenu.GetInstance();
            menu.Open("Bench menu", 600, 400, 30, 0, MenuProbe.Items(30, 3));
            menu.softBState = 0;
            menu.SetTitleAndSelection("Bench menu", 10);
            for (int k = 0; k < 30; k++)
                menu.values[k] = k % 4;
            ListMenu.currentOffset = ListMenu.targetOffset = 900;
            GameController.OnPointerPressed(menu.x + 200, menu.y + 10);
            surface = new DrawSurface();
            Frame();
            recording = new SurfaceRecording();
            recording.pictures = painter.pictures;
            recording.surface = surface;
            surface.Recorder = recording;
            foreach (RecordingFont font in MenuProbe.fonts[2])
                font.recording = recording;
            ListMenu.GetInstance().Paint(surface);
            foreach (RecordingFont font in MenuProbe.fonts[2])
                font.recording = null;
            surface.Recorder = null;
            recording.Freeze();
            return recording.images.Count;
        }

        static void Frame()
        {
            ListMenu menu = ListMenu.GetInstance();
            menu.HandleTouch();
            menu.UpdateScroll();
            GameController.PointerPressed = false;
            menu.Paint(surface);
        }

        public static int ThroughMenu()
        {
            Frame();
            return 0;
        }

        public static int Replayed()
        {
            recording.Replay(surface);
            return 0;
        }
    }
}
