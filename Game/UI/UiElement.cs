using Game.Foundation;
using Game.Net;
using Game.Screens;

namespace Game.UI
{
    // A map element with a marker kind and a size in screen pixels. Kinds 0 and -1 ... -8 are map
    // markers it draws itself at its position times the display scale (the negative ones only
    // while they lie across the camera's view horizontally): 0 the icon 243, and the farm's
    // elements: -2 the tool beside the working player, -3 the sign of the next plot to buy, -5
    // and -6 the feeding spots of group 2 and of the guard (with their chosen feed over them),
    // -7 and -8 the troughs of group 2 and group 1 (the animal kind's icon, and its produce icon
    // while an animal of the kind has produce); other kinds are drawn by their owners. The map's element
    // base is MapObject (position, foot point). Main thread only.
    public class UiElement : MapObject
    {
        public bool visible;
        // Marker kind (32-bit, unlike MapObject's signed-byte kind).
        public new int kind;
        // Width in screen pixels (the camera test); the height is MapObject's.
        public short width;

        public UiElement()
        {
            visible = true;
        }

        public UiElement(int x, int y)
        {
            visible = true;
            this.x = x;
            this.y = y;
        }

        public UiElement(int kind, int x, int y, int width, int height)
        {
            Init(kind, x, y, width, height);
        }

        // All five stored; width and height kept in 16 bits.
        public void Init(int kind, int x, int y, int width, int height)
        {
            visible = true;
            this.kind = kind;
            this.x = x;
            this.y = y;
            this.width = (short)width;
            this.height = (short)height;
        }

        // The icon kind 0 draws.
        public const int MarkerIcon = 243;

        public override void Paint(DrawSurface surface)
        {
            int s = scale;
            int px = x * s, py = y * s;
            if (kind < 0 && !AcrossView(px))
                return;
            const int centred = DrawSurface.HCenter | DrawSurface.VCenter;
            switch (kind)
            {
                case 0:
                    GameDataCache.GetInstance().DrawIconById(surface, MarkerIcon, px, py, DrawSurface.HCenter | DrawSurface.Bottom);
                    break;
                case -2:
                    if (FarmScreen.workKind != -1 && FarmScreen.toolSheet != null)
                    {
                        GameCharacter player = GameSettings.Player;
                        int transform = player != null && player.facing == MapWalker.faceBack ? 2 : 0;
                        FarmScreen.toolSheet.DrawFrame(FarmScreen.workFrame, px, py, transform, centred, surface);
                    }
                    break;
                case -3:
                    surface.DrawImage(FarmScreen.plotSignImage, px, py, DrawSurface.Right | DrawSurface.Bottom);
                    break;
                case -5:
                    DrawMarkerFrames(surface, FarmScreen.elementSheetB, FieldEntity.SelectedItem, 2, px, py);
                    break;
                case -6:
                    DrawMarkerFrames(surface, FarmScreen.elementSheetA, GuardEntity.SelectedItem, 1, px, py);
                    break;
                case -7:
                    DrawMarkerIcons(surface, FarmScreen.troughSpotsB, px, py);
                    break;
                case -8:
                    DrawMarkerIcons(surface, FarmScreen.troughSpotsA, px, py);
                    break;
            }
        }

        // The element is skipped when its right edge lies left of the camera or its left edge
        // right of the camera's view; an unordered comparison (NaN) counts as visible.
        bool AcrossView(int px)
        {
            float cameraX = MapCamera.GetInstance().x;
            if (px + width / 2 < cameraX)
                return false;
            if (cameraX + GameController.ScreenWidth < px - width / 2)
                return false;
            return true;
        }

        // Frame 0 centred, and the second frame over it while its status value is set.
        static void DrawMarkerFrames(DrawSurface surface, SpriteSheet sheet, short status, int second, int px, int py)
        {
            if (sheet == null)
                return;
            const int centred = DrawSurface.HCenter | DrawSurface.VCenter;
            sheet.DrawFrame(0, px, py, 0, centred, surface);
            if (status != -1)
                sheet.DrawFrame(second, px, py, 0, centred, surface);
        }

        // Every position record at this element's point draws its type's first icon; the first
        // whose type has a counted entity also draws the second icon and ends the walk.
        static void DrawMarkerIcons(DrawSurface surface, ObjectList positions, int px, int py)
        {
            int s = scale;
            const int centred = DrawSurface.HCenter | DrawSurface.VCenter;
            GameDataCache cache = GameDataCache.GetInstance();
            for (int i = 0; positions != null && i < positions.Count(); i++)
            {
                SlotEntry record = positions.Get(i) as SlotEntry;
                if (record == null || record.X * s != px || record.Y * s != py)
                    continue;
                TableRecord kind = DataTables.FindC(record.Value);
                int first = kind != null ? FarmScreen.KindAnimalIcon(kind) : -1;
                if (first != -1)
                    cache.DrawIconById(surface, first, px, py, centred);
                ObjectList entities = FarmScreen.animals;
                for (int j = 0; entities != null && j < entities.Count(); j++)
                {
                    MapEntity entity = entities.Get(j) as MapEntity;
                    if (entity != null && entity.Kind == record.Value && entity.StateValue > 0)
                    {
                        if (kind != null && FarmScreen.KindProduceIcon(kind) != -1)
                            cache.DrawIconById(surface, FarmScreen.KindProduceIcon(kind), px, py, centred);
                        return;
                    }
                }
            }
        }
    }
}
