using Game.Foundation;
using Game.UI;

namespace Game.Screens
{
    // Stand-in of the path finder's buffers and steps, which a map load and the frame step use.
    // The tap-to-walk issue replaces it.
    public partial class World
    {
        public static void InitPathBuffers() { StandInLog.Call("World.InitPathBuffers"); }

        // One step of the player along the tapped path.
        public static void FollowPath() { StandInLog.Call("World.FollowPath"); }

        // Plans the player's walk to the last map tap.
        public void PlanMoveToTarget() { StandInLog.Call("World.PlanMoveToTarget " + tapPoint.X + " " + tapPoint.Y); }
    }
}
