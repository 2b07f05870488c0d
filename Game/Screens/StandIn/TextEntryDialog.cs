using Game.Foundation;
using Game.UI;

namespace Game.Screens
{
    // Stand-in of the controller's shared text-entry dialog with its field. The screens issue
    // replaces it.
    public class TextEntryDialog : UiComponent
    {
        public TextField Field = new TextField();
        public string Title = "";

        public void Open(string title, IUiAction action, int option, ScreenBase returnScreen)
        {
            StandInLog.Call("TextEntryDialog.Open");
            Title = title;
        }

        public void SetTitle(string title)
        {
            StandInLog.Call("TextEntryDialog.SetTitle");
            Title = title;
        }

        public void Relayout() { StandInLog.Call("TextEntryDialog.Relayout"); }
    }
}
