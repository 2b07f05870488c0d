using Game.Foundation;
using MirelEngine;

namespace Game.Screens
{
    // What the world's creatures use of it: the items lying on the map and the colour index of
    // the pen's marker.
    public partial class World
    {
        // Items lying on the map that actors collect (FieldItem).
        public static ObjectList Items = new ObjectList();
        // Selects the pen marker's colour.
        public static int ColourIndex;
    }
}
