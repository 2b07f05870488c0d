using Game.Foundation;
using Game.Net;

namespace Game.Screens
{
    // Stand-in of the two-page screen's list popup: the lines the object area's command 37 hands
    // it. Its issue replaces it.
    public class TwoPageScreen : ScreenBase
    {
        static TwoPageScreen instance;

        public static TwoPageScreen GetInstance()
        {
            if (instance == null)
                instance = new TwoPageScreen();
            return instance;
        }

        public readonly ListPopup Popup = new ListPopup();
    }

    public class ListPopup
    {
        public void SetItems(ObjectList lines) { StandInValues.Call("ListPopup.SetItems", lines); }
        // Shown as the modal box (the gem duel's result list after command 3).
        public void Show() { StandInValues.Call("ListPopup.Show"); }
    }
}
