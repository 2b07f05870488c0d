using Game.Foundation;
using Game.Net;
using Game.UI;

namespace Game.Screens
{
    // The confirmed wheel prize: the list is refreshed and the wheel opens over the current
    // screen for the record.
    public class SpinWheelOpenAction : CommandAction
    {
        public readonly short recordId;

        public SpinWheelOpenAction(short recordId)
        {
            this.recordId = recordId;
        }

        public override void Run()
        {
            TextListScreen.GetInstance().Refresh();
            SpinWheelScreen.Show(GameController.CurrentScreen, recordId);
        }
    }
}
