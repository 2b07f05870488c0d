using Game.Foundation;
using Game.Net;
using Game.Screens;

namespace Game.UI
{
    // A fixed object on the map, drawn from its template entry: the entry's frame region, or in
    // icon mode (and on maps 68 to 70) the entry's icon, at the position plus the entry's offsets,
    // both at display scale and culled against the camera. Map pixels; main thread only.
    public class MapMarker : MapObject
    {
        public bool visible;
        // From a signed byte.
        public new int kind;
        // A value carried over from the placement record, and the id of the template entry.
        public short placementValue;
        public short entryId;
        // Drawing transform: 0 none, MapLabel.MirroringFacing mirrored.
        public sbyte transform;
        // Draw the entry's icon and look the entry up in the World's entries.
        public bool iconMode;
        public int originX;
        public int originY;
        // Set by the area entry (-93): a value of the marker's record, and the active flag.
        public int a;
        public byte active;
        // Where the marker moves to (map pixels), and the tile value of the alternative map's
        // entry (-65).
        public int targetX;
        public int targetY;
        public sbyte tileValue;

        public MapMarker()
        {
            visible = true;
        }

        public void Init(int kind, int x, int y, short placementValue, short entryId)
        {
            visible = true;
            this.kind = (sbyte)kind;
            this.x = x;
            this.y = y;
            this.placementValue = placementValue;
            this.entryId = entryId;
        }

        public void SetPosition(int x, int y)
        {
            this.x = originX = x;
            this.y = originY = y;
        }

        // A marker whose entry is unknown draws nothing (the data may not have come yet).
        public override void Paint(DrawSurface surface)
        {
            MarkerEntry entry = iconMode ? World.FindMarkerEntry(entryId) : GameDataCache.GetInstance().FindEntry(entryId);
            if (entry == null)
                return;
            int s = scale;
            int px = (x + entry.offsetX) * s, py = (y + entry.offsetY) * s;
            if (iconMode || World.mapId == 68 || World.mapId == 69 || World.mapId == 70)
            {
                DrawIcon(surface, entry.frameId, px, py, 0);
                return;
            }
            FrameRegion region = GameDataCache.Frames[entry.frameId];
            MapCamera camera = MapCamera.GetInstance();
            if ((x + entry.offsetX + region.width) * s < camera.x
                || (x + entry.offsetX - region.width) * s > camera.x + GameController.ScreenWidth
                || (y + region.height) * s < camera.y
                || (y + entry.offsetY - region.height) * s > camera.y + GameController.ScreenHeight)
                return;
            region.DrawFromTemplateTransformed(surface, px, py, transform, 0);
        }

        // The icon, requested once when missing; x and y are screen pixels of the map.
        public void DrawIcon(DrawSurface surface, int iconId, int x, int y, int anchor)
        {
            ImageEntry icon = GameDataCache.GetInstance().GetOrRequestIcon(iconId);
            MapCamera camera = MapCamera.GetInstance();
            if (x + icon.width < camera.x || x > camera.x + GameController.ScreenWidth
                || y + icon.height < camera.y || y > camera.y + GameController.ScreenHeight)
                return;
            if (icon.stamp == -1 || icon.image == null)
                return;
            surface.DrawRegion(icon.image, 0, 0, icon.width, icon.height, transform, x, y, anchor);
        }
    }
}
