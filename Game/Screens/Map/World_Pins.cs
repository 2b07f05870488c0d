using Game.Foundation;
using Game.UI;

namespace Game.Screens
{
    // What the map's taps, pins and icon-mode markers take from the World: the last tap and the
    // object it selected, the pin image, the pin-head
    // sheet (both null until the map screen loads them; a pin draws no image and no head
    // without them) and the World's own marker entries by id.
    public partial class World
    {
        // The last map tap (map pixels at display scale) and the object it selected.
        public static SlotEntry tapPoint = new SlotEntry();
        public static Game.Net.MapWalker lastTapped;
        // The ring menu's open flag and its two state values (the selection and the pending
        // choice). The map objects a tap can select are World.objects.
        public static bool ringOpen;
        public static int ringSelection;
        public static int ringChoice = -1;

        public static GameImage pinImage;
        public static SpriteSheet pinHeadSheet;
        // The entries of icon-mode markers (MarkerEntry); empty until a map brings some.
        public static ObjectList markerEntries = new ObjectList();

        public static MarkerEntry FindMarkerEntry(int id)
        {
            for (int i = 0; i < markerEntries.Count(); i++)
            {
                MarkerEntry entry = markerEntries.Get(i) as MarkerEntry;
                if (entry != null && entry.id == id)
                    return entry;
            }
            return null;
        }
    }
}
