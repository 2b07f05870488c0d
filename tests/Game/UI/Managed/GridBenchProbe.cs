using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace GameTests
{
    // What the UI benchmark's grid pair runs (bench/GameUiBenchmark.cpp): one frame of the shared
    // grid screen at scale 2 with 31 entries (five rows shown) and the quantity popup open (its
    // update, input step and paint) against replaying the surface and text calls of that frame's
    // paint, recorded once. Both draw on a real surface; the fonts take their calls without
    // drawing them (texts need the GUI pass).
    public static class GridBenchProbe
    {
        static DrawSurface surface;
        static SurfaceRecording recording;
        static TextListScreen screen;

        static void Fonts(SurfaceRecording into)
        {
            foreach (UiFont font in new UiFont[] { GameController.Font0, GameController.Font1, GameController.Font2, GameController.Font6, GameController.Font10 })
            {
                RecordingFont r = font as RecordingFont;
                if (r != null)
                {
                    r.draw = false;
                    r.recording = into;
                }
            }
        }

        // The number of recorded calls of one frame (-1 when the painter could not be made).
        public static int Prepare()
        {
            UiPainter painter = TextListProbe.UseScale(2);
            if (painter == null || painter.pictures.panelCorners == null)
                return -1;
            screen = TextListProbe.Open(2, new int[] { 31 }, false, false, false, false);
            TextListProbe.FillTables();
            MapObjectType[] items = new MapObjectType[31];
            for (int i = 0; i < items.Length; i++)
                items[i] = DataTables.Items[i % DataTables.Items.Length];
            DataTables.Items = items;
            TextListScreen.selected = 8;
            screen.RefreshSelection();
            TextListScreen.quantity = 3;
            TextListScreen.OpenQuantityPopup();
            Fonts(null);
            surface = new DrawSurface();
            Frame();
            recording = new SurfaceRecording();
            recording.pictures = painter.pictures;
            recording.surface = surface;
            surface.Recorder = recording;
            Fonts(recording);
            screen.Paint(surface);
            Fonts(null);
            surface.Recorder = null;
            recording.Freeze();
            return recording.images.Count;
        }

        static void Frame()
        {
            screen.Update();
            screen.ProcessInput();
            screen.Paint(surface);
        }

        public static int ThroughGrid()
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
