using Game.Foundation;

namespace Game.Screens
{
    // The confirm of an invitation (-68 with mode 0): -68 with 1 and the sender, then the wait.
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
