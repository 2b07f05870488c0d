using Game.Foundation;
using Game.UI;

namespace Game.Screens
{
    // Stand-in of the shared text entry widget: what the controller's keyboard relayout reads.
    // The screens issue replaces it.
    public partial class TextField
    {
        // The shared field (the text-entry dialog's); null until one is made.
        public static TextField Shared;

        public string Text = "";
        // The field takes its text from the on-screen keyboard.
        public bool KeyboardEntry;
        // While set the controller's Relayout does nothing.
        public bool SuspendRelayout;
        // Runs when the keyboard that reduced the layout has closed.
        public IUiAction KeyboardClosedAction;

        public TextField()
        {
            StandInLog.Call("TextField created");
            Shared = this;
        }
    }
}
