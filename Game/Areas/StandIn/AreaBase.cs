using Game.Foundation;
using Game.Screens;
using Game.UI;

namespace Game.Areas
{
    // Stand-in of the base of the game's areas: the current area, its relayout after a size
    // change and the two full-scale flags. The areas issue replaces it.
    public partial class AreaBase : ScreenBase
    {
        // The current area, or null.
        public static AreaBase Current;
        // While the current screen is an area and either is set, floating texts draw at scale 1.
        public static bool FullScaleA;
        public static bool FullScaleB;
        // The card tables' mode flag: with either full-scale flag, speech bubbles keep inside the
        // screen while an area is current.
        public static bool CardTableMode;
        // The one area whose speech bubbles draw at scale 1 while one of the three flags is set;
        // null none.
        public static AreaBase BubbleArea;
        // The map's spawn points and edge points (SlotEntry, map pixels), one each per cell of
        // graphic 102, filled by the map derivation.
        public static ObjectList spawnPoints = new ObjectList();
        public static ObjectList edgePoints = new ObjectList();

        // Slot 38: layout after a size change.
        public virtual void Relayout() { StandInLog.Call(GetType().Name + ".Relayout"); }

        public static bool DrawsAtFullScale()
        {
            return GameController.CurrentScreen is AreaBase && (FullScaleA || FullScaleB);
        }
    }
}
