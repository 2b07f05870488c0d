using Game.Foundation;

namespace Game.Screens
{
    // The next-target soft command's action: the selection moves to the next object in range.
    public class SelectNextTargetAction : CommandAction
    {
        public override void Run()
        {
            World.SelectNextObject();
        }
    }
}
