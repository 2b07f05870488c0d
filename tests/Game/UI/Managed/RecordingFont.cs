using Game.Foundation;
using Game.Screens;

namespace GameTests
{
    // A UiFont that hands every DrawString to the recording in use (a text row) and draws it only
    // when draw is set; DrawText always draws (the replay's way).
    public class RecordingFont : UiFont
    {
        public SurfaceRecording recording;
        public bool draw = true;

        public RecordingFont(int kind) : base(kind) { }
        public RecordingFont(int kind, string fileName) : base(kind, fileName) { }
        public RecordingFont(int kind, string fileName, int textRgb, int outlineRgb) : base(kind, fileName, textRgb, outlineRgb) { }

        public override void DrawString(DrawSurface g, string text, int x, int y, TextAlign anchor)
        {
            if (recording != null)
                recording.Text(this, g, text, x, y, anchor);
            if (draw)
                base.DrawString(g, text, x, y, anchor);
        }

        public void DrawText(DrawSurface g, string text, int x, int y, TextAlign anchor)
        {
            base.DrawString(g, text, x, y, anchor);
        }
    }
}
