using Game.Foundation;
using Game.Screens;

namespace Game.Net
{
    // A creature of the multi-list screen's field: it starts and wanders inside the field and,
    // once the player has chosen an item for it (SelectedItem), walks to the collect point and
    // uses the item there. Its wait after a walk grows with its kind (Kind x 50 - 2400 frames).
    public class FieldEntity : MapEntity
    {
        // Field entities made since the field was last built.
        public static byte Count;
        public static SlotEntry CollectPoint = new SlotEntry();
        // The entry chosen by the screen; -1 none.
        public static short SelectedItem = -1;
        public static int Five = 5;
        // Feeding spots of this group on the farm map: the map parse places one while above 0.
        public static int SpotCount;
        // Where the farm map places the first trough of this group (map pixels).
        public static SlotEntry TroughAnchor;
        // The pasture's width in tiles before the bought extra columns.
        public static int PastureBase;

        public FieldEntity(int id, int kind) : base(0, 0, id, kind)
        {
            Count++;
        }

        public override void Place()
        {
            SlotEntry origin = FarmScreen.rightAnchor;
            SetPosition(origin.X + 4 * ScreenMath.Random(6 * FarmScreen.pastureWidth - 12) + 48, origin.Y + 4 * ScreenMath.Random(12) + 24);
        }

        public override void ChooseTarget()
        {
            Target = new SlotEntry();
            if (Collecting)
            {
                Target = CollectPoint;
                return;
            }
            SlotEntry origin = FarmScreen.rightAnchor;
            Target = new SlotEntry(origin.X + 4 * ScreenMath.Random(6 * FarmScreen.pastureWidth) + 12, origin.Y + 4 * ScreenMath.Random(18) + 12);
        }

        // 0 when it collects nothing, -1 while no item is chosen, else 1 (collecting).
        public override int PerFrameHook()
        {
            if (!CollectEnabled)
                return 0;
            if (Collecting)
                return 1;
            if (SelectedItem == -1)
                return -1;
            Collecting = true;
            return 1;
        }

        public override void StopMoving()
        {
            ResetMotion();
            if (Collecting && IntMath.Abs(CollectPoint.X - x) < 20 && IntMath.Abs(CollectPoint.Y - y) < 15)
            {
                Collecting = false;
                CollectEnabled = false;
                if (FarmScreen.UseEntryById(SelectedItem, id))
                    SelectedItem = -1;
            }
            Wait = Kind * 50 - 2400;
        }
    }
}
