using Game.Foundation;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace Game.Areas
{
    // The room's painting: map and objects under the GUI matrix scaled by the zoom about (0, 0),
    // set back with 1 / zoom, then the chrome.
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

        public void PaintRoom(DrawSurface surface)
        {
            World world = GameController.World;
            float zoom = UiComponent.Zoom > 0 ? UiComponent.Zoom : 1f;
            GUIUtility.ScaleAroundPivot(new Vector2(zoom, zoom), Vector2.zero);
            GameController.BeginScreenDraw(surface);
            if (world != null)
                world.PaintMap(surface);
            if (Editing && !(GameController.PopupMenu.open && !GameController.PopupMenu.popupMode))
                DrawEditGrid(surface);
            if (world != null)
                world.PaintObjects(surface);
            if (Editing)
            {
                LoadSheets();
                DrawEditCursor(surface);
            }
            GameController.BeginScreenDraw(surface);
            GUIUtility.ScaleAroundPivot(new Vector2(1f / zoom, 1f / zoom), Vector2.zero);
        }
    }
}
