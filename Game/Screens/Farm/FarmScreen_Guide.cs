using Game.Foundation;

namespace Game.Screens
{
    // What the guide's farm lesson points at.
    public partial class FarmScreen
    {
        // Three x positions in map pixels: the first plot's column (its tile × the tile size + 12)
        // and the first trough of each animal group (+ 12). A trough the farm has not falls back
        // to the plot's point, so the lesson always has its three points.
        public short[] GuidePoints()
        {
            SlotEntry plot = plots == null ? null : plots[0];
            int first = (plot == null ? 0 : plot.X) * World.tileSize + 12;
            return new short[] { (short)first, FirstTroughX(troughSpotsA, first), FirstTroughX(troughSpotsB, first) };
        }

        static short FirstTroughX(ObjectList spots, int fallback)
        {
            if (spots == null || spots.Count() == 0)
                return (short)fallback;
            return (short)(((SlotEntry)spots.Get(0)).X + 12);
        }
    }
}
