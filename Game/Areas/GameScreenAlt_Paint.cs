using Game.Foundation;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace Game.Areas
{
    // The room's painting: the room (PaintRoom, GameScreenAlt_EditorPaint.cs), then the chrome.
    public partial class GameScreenAlt
    {
        public override void Paint(DrawSurface surface)
        {
            PaintContent(surface);
            base.Paint(surface);
        }

        public override void PaintContent(DrawSurface surface)
        {
            PaintRoom(surface);
        }
    }
}
