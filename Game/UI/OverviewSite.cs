using Game.Foundation;

namespace Game.UI
{
    // One site of the overview grid a screen loads from a resource: its name (an item of
    // catalogue entry 317 the creator picks), its column and row in the grid, its id (the creator
    // numbers them 819, 820, ... in grid order) and its animation phase, which starts at a random
    // value 0..8 so that neighbouring sites do not blink in step. The asset screen advances the
    // phase of every site but the selected one.
    public class OverviewSite
    {
        public string name;
        public sbyte column;
        public sbyte row;
        public short siteId;
        public int phase;

        public OverviewSite()
        {
            phase = ScreenMath.Random(9);
        }
    }
}
