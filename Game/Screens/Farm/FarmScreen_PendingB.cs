using System;

namespace Game.Screens
{
    // What the guide's farm lesson asks of the farm screen that neither side of the farm builds
    // yet: it fails naming itself.
    public partial class FarmScreen
    {
        // The points the guide's farm lesson shows.
        public short[] GuidePoints() { throw new NotImplementedException("FarmScreen.GuidePoints"); }
    }
}
