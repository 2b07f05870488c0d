using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;
using MirelEngine;

namespace Game.Areas
{
    // The room's frame drawing: the map and its objects under the zoom (the GUI matrix scaled
    // about the origin, set back with 1 / zoom), the edit grid and the editor's cursor things in
    // map pixels times the display scale.
    public partial class GameScreenAlt
    {
        // The shared popup open as a slide panel (not as the icon strip of the paint or
        // catalog rows).
        static bool SlidePanelShown()
        {
            return GameController.PopupMenu != null && GameController.PopupMenu.open && !GameController.PopupMenu.popupMode;
        }

        public void PaintRoom(DrawSurface surface)
        {
            World world = GameController.World;
            float zoom = UiComponent.Zoom > 0f ? UiComponent.Zoom : 1f;
            GUIUtility.ScaleAroundPivot(new Vector2(zoom, zoom), Vector2.zero);
            if (world != null)
                world.PaintMap(surface);
            if (Editing && !SlidePanelShown())
                DrawEditGrid(surface);
            if (world != null)
                world.PaintObjects(surface);
            if (Editing)
            {
                LoadSheets();
                PaintEditorCursor(surface);
            }
            GameController.BeginScreenDraw(surface);
            if (world != null)
                world.PaintForegroundEffects(surface);
            GameController.BeginScreenDraw(surface);
            GUIUtility.ScaleAroundPivot(new Vector2(1f / zoom, 1f / zoom), Vector2.zero);
        }

        internal void PaintEditorCursor(DrawSurface surface)
        {
            int unit = UiComponent.Unit > 0 ? UiComponent.Unit : 1;
            int dx = dragOffsetX, dy = dragOffsetY;
            MarkerEntry entry = CatalogAt(selectedIndex);
            if (Placing && entry != null)
            {
                int ix = cursorX + entry.offsetX - dx - 12, iy = cursorY + entry.offsetY - dy - 12;
                GameDataCache cache = GameDataCache.GetInstance();
                cache.DrawIconById(surface, entry.frameId, ix * unit, iy * unit, 0);
                if (buttonSheet != null)
                {
                    buttonSheet.DrawFrame(0, (ix - 6) * unit, (iy - 12) * unit, 0, 3, surface);
                    buttonSheet.DrawFrame(1, (ix + 30) * unit, (iy - 12) * unit, 0, 3, surface);
                }
                ImageEntry icon = cache.GetOrRequestIcon(entry.frameId);
                if (icon != null && icon.stamp != -1 && icon.image != null)
                {
                    int frame = GameController.FrameCounter;
                    surface.SetColor(RoomEditor.InnerFrameColour(frame));
                    surface.DrawRect(ix * unit, iy * unit, icon.width * unit, icon.height * unit);
                    surface.SetColor(RoomEditor.OuterFrameColour(frame));
                    surface.DrawRect(ix * unit - 1, iy * unit - 1, icon.width * unit + 2, icon.height * unit + 2);
                }
            }
            MapMarker selected = PlacedAt(selectedItem);
            if (selectedIndex != -1 && selected != null && !SlidePanelShown() && arrowSheet != null)
            {
                int x = selected.x, y = selected.y;
                arrowSheet.DrawFrame(0, (x + 30) * unit, (y + 12) * unit, 0, 3, surface);
                arrowSheet.DrawFrame(1, (x + 12) * unit, (y + 30) * unit, 0, 3, surface);
                arrowSheet.DrawFrame(2, (x - 6) * unit, (y + 12) * unit, 0, 3, surface);
                arrowSheet.DrawFrame(3, (x + 12) * unit, (y - 6) * unit, 0, 3, surface);
            }
            if (paintMode != -1)
            {
                // The selected paint's name and prices over the cursor.
                NamedValuePair paint = PaintAt(selectedIndex);
                UiFont label = GameController.Font2;
                if (paint != null && label != null)
                    label.DrawString(surface, PaintLabel(paint), (cursorX - dx + 12) * unit, (cursorY - dy - 40) * unit, TextAlign.Centre);
            }
            if (paintMode != -1 && buttonSheet != null)
            {
                buttonSheet.DrawFrame(0, (cursorX - dx - 6) * unit, (cursorY - dy - 12) * unit, 0, 3, surface);
                buttonSheet.DrawFrame(1, (cursorX - dx + 30) * unit, (cursorY - dy - 12) * unit, 0, 3, surface);
            }
        }
    }
}
