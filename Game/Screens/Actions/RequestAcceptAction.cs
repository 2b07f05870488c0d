using Game.Foundation;
using Game.Net;

namespace Game.Screens
{
    // Accepts another player's request (-21): the own list is fetched again when next shown, -19
    // with the sender and true, then the confirmation.
    public class RequestAcceptAction : CommandAction
    {
        public const string ConfirmationText = ": you accepted the request of ";
        public const string EndingText = ".";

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
            GameController.ShowMessage(GameScreen.RequestsTitle + ConfirmationText + sender.name + EndingText);
        }
    }
}
