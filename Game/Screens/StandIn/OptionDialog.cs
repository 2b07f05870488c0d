using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // Stand-in of the option dialog: compared with the current screen, re-laid-out after a size change. The screens issue replaces it.
    public partial class OptionDialog : ScreenBase
    {
        // Null until GetInstance.
        public static OptionDialog Instance;

        public static OptionDialog GetInstance()
        {
            StandInLog.Call("OptionDialog.GetInstance");
            if (Instance == null)
                Instance = new OptionDialog();
            return Instance;
        }

        public void Relayout() { StandInLog.Call("OptionDialog.Relayout"); }

        // The option list's pending object; a loss clears it.
        public static object PendingObject;

        // Opens the dialog over a screen (an area's options).
        public virtual void OpenFor(ScreenBase screen) { StandInLog.Call("OptionDialog.OpenFor " + (screen == null ? "none" : screen.GetType().Name)); }

        // The text box the dialog shows (null: none) and the height of its panel, which a text
        // box with soft keys gives up.
        public Game.Foundation.TextBox ShownTextBox;
        public static int PanelHeight;
    }
}
