using Game.Screens;

namespace Game.Foundation
{
    // A map entity that follows another map object (FollowId; its own id: nobody) or wanders,
    // and collects the items of its item list (Group) lying on the map.
    public class MapActor : MapEntity
    {
        // Longest walk of an actor that follows nobody and collects nothing.
        public const int WanderLimit = 150;

        public int FollowId;
        // The item list it collects from; 1 also lets it walk onto blocking tiles.
        public sbyte Group;

        public MapActor() { }

        public MapActor(int x, int y, int id, int kind) : base(x, y, id, kind) { }

        bool FollowsNobody { get { return FollowId == id; } }

        public override void Update() { base.Update(); }

        public override int PerFrameHook()
        {
            if (FarmScreen.FeedList(Group).Count() == 0)
                Collecting = false;
            if (CollectEnabled && !Collecting)
                Collecting = true;
            return 0;
        }

        public override void ChooseTarget()
        {
            ObjectList items = FarmScreen.FeedList(Group);
            if (!Collecting && FollowsNobody)
            {
                PickRandomStep();
                return;
            }
            if (Collecting && items.Count() > 0)
            {
                EasedMover item = PickItem();
                if (item == null)
                    PickRandomStep();
                else
                {
                    Target = new SlotEntry(item.x, item.y);
                    speed = 2;
                }
                return;
            }
            SlotEntry target = new SlotEntry();
            for (int i = 0; i < World.objects.Count(); i++)
            {
                MapActor leader = World.objects.Get(i) as MapActor;
                if (leader != null && leader.id == FollowId)
                {
                    target = new SlotEntry(leader.x, leader.y);
                    break;
                }
            }
            if (Group == 1 || !World.IsWalkableTile(x, y))
                WalkTo(target);
            else
                PickRandomStep();
        }

        public override void AimAtTarget()
        {
            base.AimAtTarget();
            if (!Collecting && FollowsNobody && Distance > WanderLimit)
                Distance = WanderLimit;
        }

        // Takes the item it stands on (within 2 in both directions), then waits.
        public override void StopMoving()
        {
            ObjectList items = FarmScreen.FeedList(Group);
            if (CollectEnabled && Collecting && items.Count() > 0)
            {
                for (int i = 0; i < items.Count(); i++)
                {
                    FeedPiece item = items.Get(i) as FeedPiece;
                    if (item == null || IntMath.Abs(item.x - x) > 2 || IntMath.Abs(item.y - y) > 2)
                        continue;
                    items.RemoveAt(i);
                    World.effects.Remove(item);
                    CollectEnabled = false;
                    Collecting = false;
                    speed = 1;
                    FarmScreen.UseEntryById(item.Id, id);
                    break;
                }
            }
            ResetMotion();
            Wait = FollowsNobody ? 100 : 100 - ScreenMath.Random(70) * Group;
        }

        // Subclasses walk.
        public virtual void WalkTo(SlotEntry target) { }

        // A random item of its list; null when there is none.
        public virtual EasedMover PickItem()
        {
            ObjectList items = FarmScreen.FeedList(Group);
            if (items.Count() == 0)
                return null;
            return items.Get(ScreenMath.Random(items.Count())) as EasedMover;
        }
    }
}
