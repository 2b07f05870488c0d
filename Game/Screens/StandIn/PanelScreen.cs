using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // Stand-in of the answer to -35 that the dispatcher hands the panel screen; the screen that
    // saves the player's appearance replaces it.
    public partial class PanelScreen
    {
        public void OnCmdM35(bool flag) { StandInValues.Call("PanelScreen.OnCmdM35", flag); }
    }
}
