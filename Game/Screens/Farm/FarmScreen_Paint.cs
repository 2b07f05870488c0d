using Game.Foundation;
using Game.UI;
using MirelEngine;

namespace Game.Screens
{
    // The farm screen's painting: the map and its objects under the zoom, the cursor after a
    // tap in marking mode, the owner's name, then the foreground effects and the soft keys.
    public partial class FarmScreen
    {
        public override void Paint(DrawSurface surface)
        {
            PaintContent(surface);
            TutorialGuide guide = GameController.Guide as TutorialGuide;
            if (guide == null || !TutorialGuide.Active)
                base.Paint(surface);
        }

        public override void PaintContent(DrawSurface surface)
        {
            Matrix4x4 before = World.OpenZoomedMap(surface);
            World world = GameController.World;
            if (world != null)
                world.PaintObjects(surface);
            PaintFeedPieces(surface);
            DrawCursor(surface);
            DrawOwnerName(surface);
            World.CloseZoomedMap(surface, before);
            if (world != null)
                world.PaintForegroundEffects(surface);
        }

        // The marker over the cursor tile, bobbing with the cursor frame; only after a tap in
        // marking mode, and never on map 25.
        public void DrawCursor(DrawSurface surface)
        {
            if (lastMarked == -1 || cursor == null || cursor.X == -1 || World.mapId == 25)
                return;
            GameImage marker = World.selectionMarkerImage;
            if (marker == null)
                return;
            int s = UiComponent.Unit;
            surface.DrawImage(marker, (cursor.X * World.tileSize + 12) * s, (cursor.Y * World.tileSize - 4 + cursorFrame / 2) * s, 3);
        }

        public void DrawOwnerName(DrawSurface surface)
        {
            if (World.mapId == 25 || ownerName == null || ownerNameAnchor == null)
                return;
            UiFont font = GameController.Font6;
            if (font == null)
                return;
            int s = UiComponent.Unit;
            font.DrawString(surface, ownerName, (ownerNameAnchor.X + 27) * s, (ownerNameAnchor.Y - 14) * s + 7 * (s - 1) - 2, TextAlign.Centre);
        }
    }
}
