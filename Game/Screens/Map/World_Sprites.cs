using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // The world's lists the sprite animations use: the placements of -84 (the world's frame step
    // updates each) and the lists of the four layers a sprite joins.
    public partial class World
    {
        // PlacedSprite items.
        public static ObjectList Placements = new ObjectList();
        // Layer 1; layer 0 is objects.
        public static ObjectList SecondObjects = new ObjectList();
        // Layers 2 and 3, created on first use.
        public static ObjectList ThirdObjects;
        public static ObjectList FourthObjects;

        // The list of a layer (0 to 3); null for any other layer, and for 2 and 3 before their
        // first use unless create.
        public static ObjectList LayerList(int layer, bool create)
        {
            switch (layer)
            {
                case 0:
                    return objects;
                case 1:
                    return SecondObjects;
                case 2:
                    if (ThirdObjects == null && create)
                        ThirdObjects = new ObjectList();
                    return ThirdObjects;
                case 3:
                    if (FourthObjects == null && create)
                        FourthObjects = new ObjectList();
                    return FourthObjects;
            }
            return null;
        }

        // The world's step for the placements: each one's update (a placement may leave the
        // list in its own update).
        public static void UpdatePlacements()
        {
            for (int i = 0; i < Placements.Count();)
            {
                object placement = Placements.Get(i);
                ((PlacedSprite)placement).Update();
                if (i < Placements.Count() && Placements.Get(i) == placement)
                    i++;
            }
        }
    }
}
