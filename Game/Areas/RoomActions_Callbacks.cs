using Game.Foundation;
using Game.Net;

namespace Game.Areas
{
    // The room note: -75 with 0 and the text.
    public class RoomNoteCallback : ITextEntryListener
    {
        public void OnTextEntered(string text)
        {
            MapRequests.GetInstance().SendCmdM75(text ?? "", 0, 0);
            GameController.HideMessageBox();
        }
    }

    // The transfer name: -88 with 0 and the text.
    public class TransferNameCallback : ITextEntryListener
    {
        public void OnTextEntered(string text)
        {
            GameRequests.GetInstance().SendCmdM88(text ?? "", 0);
        }
    }
}
