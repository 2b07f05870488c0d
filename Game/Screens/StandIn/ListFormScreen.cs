using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // Stand-in of the list form screen: compared with the current screen, re-laid-out in two steps after a size change. The screens issue replaces it.
    public class ListFormScreen : ScreenBase
    {
        // Null until GetInstance.
        public static ListFormScreen Instance;

        public static ListFormScreen GetInstance()
        {
            StandInLog.Call("ListFormScreen.GetInstance");
            if (Instance == null)
                Instance = new ListFormScreen();
            return Instance;
        }

        public void Relayout() { StandInLog.Call("ListFormScreen.Relayout"); }
        public void RelayoutRows() { StandInLog.Call("ListFormScreen.RelayoutRows"); }

        public void SetRows(ObjectList rows) { StandInValues.Call("ListFormScreen.SetRows", rows); }

        public void ShowFrom(ScreenBase returnScreen)
        {
            StandInValues.Call("ListFormScreen.ShowFrom");
            GameController.CurrentScreen = this;
        }
    }
}
