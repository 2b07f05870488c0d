using Game.Foundation;
using Game.Net;

namespace Game.Screens
{
    // Accepts a map character's invitation (-68 with mode 0): -68 with 1 and the sender, then
    // the waiting box.
    public class InviteAcceptAction : CommandAction
    {
        public readonly int senderId;

        public InviteAcceptAction(int senderId)
        {
            this.senderId = senderId;
        }

        public override void Run()
        {
            GameScreen.Lists.SendCmdM68(1, senderId);
            GameController.ShowLoading();
        }
    }
}
