using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace Game.Areas
{
    // Stand-in of the area text screen: compared with the current screen, re-laid-out after a size
    // change, and given its entries by area command 6. The areas issue
    // replaces it.
    public partial class AreaTextScreen : ScreenBase
    {
        // Null until GetInstance.
        public static AreaTextScreen Instance;
        public static AreaTextScreen GetInstance()
        {
            StandInLog.Call("AreaTextScreen.GetInstance");
            if (Instance == null)
                Instance = new AreaTextScreen();
            return Instance;
        }

        public void Relayout() { StandInLog.Call("AreaTextScreen.Relayout"); }

        public void SetEntries(ObjectList entries) { StandInValues.Call("AreaTextScreen.SetEntries", entries); }

        public override void Show()
        {
            StandInValues.Call("AreaTextScreen.Show");
            base.Show();
        }
    }
}
