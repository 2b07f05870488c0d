using System;
using Game.Foundation;

namespace Game.Screens
{
    // What the farm's shop rows call of the screen's commands that is still to come: each fails
    // naming itself.
    public partial class FarmScreen
    {
        public void OpenChoiceMenu(TableRecord kind) { throw new NotImplementedException("FarmScreen.OpenChoiceMenu"); }
        // The points the guide's farm lesson shows: not yet built by either side of the farm.
        public short[] GuidePoints() { throw new NotImplementedException("FarmScreen.GuidePoints"); }
    }
}
