using Game.Foundation;
using Game.Net;

namespace Game.Screens
{
    // Declines another player's request (-21): -19 with the sender and false.
    public class RequestDeclineAction : CommandAction
    {
        public readonly GameCharacter sender;

        public RequestDeclineAction(GameCharacter sender)
        {
            this.sender = sender;
        }

        public override void Run()
        {
            GameScreen.Lists.SendCmdM19(sender.id, false);
        }
    }
}
