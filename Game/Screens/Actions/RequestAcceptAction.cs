using Game.Foundation;
using Game.UI;

namespace Game.Screens
{
    // The accept option of a request from another player (-21): the scroll list's pages are
    // fetched again when it exists, -19 with the sender and true, then the confirmation.
    public class RequestAcceptAction : CommandAction
    {
        public readonly GameCharacter sender;

        public RequestAcceptAction(GameCharacter sender)
        {
            this.sender = sender;
        }

        public override void Run()
        {
            if (ScrollListScreen.Instance != null)
                ScrollListScreen.Instance.ClearCache();
            GameScreen.Lists.SendCmdM19(sender.id, true);
            GameController.ShowMessage(ActionTexts.RequestsTitle + ActionTexts.RequestAcceptedText + sender.name + ActionTexts.RequestAcceptedEnd);
        }
    }
}
