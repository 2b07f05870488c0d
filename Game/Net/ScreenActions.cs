using Game.Foundation;

namespace Game.Net
{
    // The main map screen's offer of the alternative map (-69): asks for map 21.
    public class EnterAltMapAction : IUiAction
    {
        public void Run()
        {
            ListRequests.GetInstance().SendCmd50(21, 0);
        }
    }

    // The rename asked for by the alternative map (-75): the entered text goes back as -75 of
    // kind 1 with the identifier, and the message box closes.
    public class RenameReplyAction : ITextEntryListener
    {
        public int id;

        public RenameReplyAction(int id)
        {
            this.id = id;
        }

        public void OnTextEntered(string text)
        {
            MapRequests.GetInstance().SendCmdM75(text, id, 1);
            GameController.HideMessageBox();
        }
    }
}
