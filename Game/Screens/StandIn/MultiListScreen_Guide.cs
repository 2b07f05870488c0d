using System;

namespace Game.Screens
{
    // What the guide's third lesson asks of the list screen; fails naming itself until the screen
    // is built.
    public partial class MultiListScreen
    {
        // The x of the first object (tiles x tile size + 12) and of two elements (+ 12 each).
        public short[] GuidePoints() { throw new NotImplementedException("MultiListScreen.GuidePoints"); }
    }
}
