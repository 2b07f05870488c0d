using Game.Foundation;
using Game.Net;

namespace Game.Screens
{
    // A server-supplied entry of the main menu: in mode 0 -61 with its position, in any other
    // mode the entry goes out as an entry of the secondary menu (-83).
    public class MainMenuEntryAction : CommandAction
    {
        public readonly int index;
        public readonly int mode;
        public readonly MenuEntry entry;

        public MainMenuEntryAction(int index, int mode, MenuEntry entry)
        {
            this.index = index;
            this.mode = mode;
            this.entry = entry;
        }

        public override void Run()
        {
            if (mode == 0)
                GameScreen.Games.SendCmdM61(index);
            else
                SubMenuEntryAction.Send(entry);
        }
    }
}
