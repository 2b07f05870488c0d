using Game.Foundation;
using Game.Net;
using Game.Screens;
using Game.UI;

namespace Game.Areas
{
    // Stand-in of the area text screen: compared with the current screen, re-laid-out after a size
    // change, given its entries by area command 6 and choosing the area title. The areas issue
    // replaces it.
    public partial class AreaTextScreen : ScreenBase
    {
        // Null until GetInstance.
        public static AreaTextScreen Instance;
        // The title text chosen by SelectText or set directly by the object-area attach.
        public static string TitleText;

        public static AreaTextScreen GetInstance()
        {
            StandInLog.Call("AreaTextScreen.GetInstance");
            if (Instance == null)
                Instance = new AreaTextScreen();
            return Instance;
        }

        public void Relayout() { StandInLog.Call("AreaTextScreen.Relayout"); }

        public void SetEntries(ObjectList entries) { StandInValues.Call("AreaTextScreen.SetEntries", entries); }

        // The title text number for the area, which becomes the area handler's current area.
        public static void SelectText(int number, AreaBase area)
        {
            StandInValues.Call("AreaTextScreen.SelectText", number, area.GetType().Name);
            TextNumber = number;
            AreaMessageHandler.CurrentArea = area;
        }

        public override void Show()
        {
            StandInValues.Call("AreaTextScreen.Show");
            base.Show();
        }
    }
}
