using Game.Foundation;
using Game.UI;

namespace Game.Screens
{
    // Stand-in of the large list screen's marker data, which the map's marker elements
    // (UiElement kinds -2 to -8) draw from: the walker sheet with its state (-1 none) and frame,
    // the marker image, the two marker sheets and their status values (-1 unset), the two lists
    // of marker positions (SlotEntry: x, y, type id) and, per type id, the two icon ids of its
    // type entry and the count of an entity. The screens issue replaces it; until then nothing
    // fills these and the type entries have no icons.
    public partial class MultiListScreen
    {
        public static SpriteSheet WalkerSheet;
        public static sbyte WalkerState = -1;
        public static sbyte WalkerFrame;
        public static GameImage ElementMarkerImage;
        public static SpriteSheet FirstMarkerSheet;
        public static SpriteSheet SecondMarkerSheet;
        public static short MarkerStatusA = -1;
        public static short MarkerStatusB = -1;
        // Kind -8 draws from the first list, kind -7 from the second.
        public static ObjectList FirstMarkerPositions = new ObjectList();
        public static ObjectList SecondMarkerPositions = new ObjectList();

        // Icon 0 (first) or 1 (second) of the type entry of that type id; -1 none. Tests put a
        // table in TypeIcons (type id -> {first, second}).
        public static System.Collections.Generic.Dictionary<int, int[]> TypeIcons = new System.Collections.Generic.Dictionary<int, int[]>();

        public static int TypeIcon(int typeId, int which)
        {
            int[] icons;
            return TypeIcons.TryGetValue(typeId, out icons) ? icons[which] : -1;
        }

        // The count of an entity of the list: its type byte is Kind; tests set counts by entity.
        public static System.Collections.Generic.Dictionary<MapEntity, int> EntityCounts = new System.Collections.Generic.Dictionary<MapEntity, int>();

        public static int EntityCount(MapEntity entity)
        {
            int count;
            return EntityCounts.TryGetValue(entity, out count) ? count : 0;
        }
    }
}
