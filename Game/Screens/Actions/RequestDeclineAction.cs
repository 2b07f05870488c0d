using Game.Foundation;

namespace Game.Screens
{
    // The decline option of a request from another player: -19 with the sender and false.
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
