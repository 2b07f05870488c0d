using Game.Foundation;
using Game.Screens;

namespace Game.Net
{
    // A creature that follows the field's first creature (identifier 0) or, as that first one
    // itself, follows nobody and starts beside the field.
    public class FollowerActor : MapActor
    {
        public static int Count;
        // Where the farm map places the first trough of this group (map pixels).
        public static SlotEntry TroughAnchor;

        public FollowerActor(int id, int kind, int follow)
        {
            Init(0, 0, id, kind);
            FollowId = (sbyte)follow;
            Group = 0;
            Count++;
        }

        public override void PickRandomStep() { base.PickRandomStep(); }

        static int BesideFieldX()
        {
            return FarmScreen.pastureWidth * 24 + GuardEntity.RightOffset(24) + 72;
        }

        public override void Place()
        {
            Target = new SlotEntry();
            if (FollowId == id)
            {
                Target.X = BesideFieldX();
                Target.Y = 4 * ScreenMath.Random(24) + 72;
            }
            else
            {
                ChooseTarget();
                if (!World.IsWalkableTile(x, y))
                    Target = new SlotEntry(BesideFieldX(), 4 * ScreenMath.Random(24) + 72);
            }
            x = targetX = Target.X;
            y = targetY = Target.Y;
        }

        public override void WalkTo(SlotEntry point)
        {
            Target = new SlotEntry(point.X + GuardEntity.RightOffset(24) - 48, point.Y + 4 * ScreenMath.Random(24) - 48);
        }
    }
}
