using Game.Foundation;
using MirelEngine;

namespace Game.Screens
{
    // What the world's creatures use of it: the colour index of the pen's marker.
    public partial class World
    {
        // Selects the pen marker's colour.
        public static int ColourIndex;
    }
}
