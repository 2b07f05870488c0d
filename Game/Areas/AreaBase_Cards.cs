using Game.Foundation;

namespace Game.Areas
{
    // What the card tables need of the area base beyond the table logic.
    public partial class AreaBase
    {
        // The turn marker beside the label of the player at whose label it stands; null until
        // the table's pictures are loaded (then no marker is drawn).
        public static GameImage ExtraImage;
    }
}
