using Game.Foundation;
using Game.Screens;

namespace Game.Net
{
    // The field's guard: it wanders beside the field, walks to its collect point for a chosen
    // item and, on a visitor's field while ChaseVisitors is set, chases the visiting player and
    // warns once when it reaches them.
    public class GuardEntity : MapEntity
    {
        public const string WarningText = "The guard has seen you. Leave this field!";

        public static byte Count;
        public static SlotEntry CollectPoint = new SlotEntry();
        public static short SelectedItem = -1;
        public static byte ChaseVisitors;
        public static byte WarningShown;

        public GuardEntity(int id, int kind) : base(0, 0, id, kind)
        {
            Count++;
        }

        // A random offset into the strip right of the field (the argument is not used).
        public static int RightOffset(int n)
        {
            return 4 * ScreenMath.Random(6 * (World.mapWidth - FarmScreen.pastureHeight - FarmScreen.pastureWidth - 5));
        }

        // On another player's field, while guards chase visitors.
        static bool ChasingVisitor()
        {
            GameCharacter player = GameSettings.Player;
            return ChaseVisitors != 0 && player != null && FarmScreen.ownerId != player.id;
        }

        public override void Place()
        {
            SetPosition(FarmScreen.pastureWidth * 24 + RightOffset(24) + 72, 4 * ScreenMath.Random(30) + 48);
        }

        public override void ChooseTarget()
        {
            Target = new SlotEntry();
            PickRandomStep();
        }

        public override void PickRandomStep()
        {
            if (ChasingVisitor())
            {
                speed = Progress <= 20 || CollectEnabled ? 6 : 8;
                Target = new SlotEntry(GameSettings.Player.x, GameSettings.Player.y);
            }
            else if (Collecting)
            {
                speed = 2;
                Target = CollectPoint;
            }
            else
                Target = new SlotEntry(4 * ScreenMath.Random(126) + 288, 4 * ScreenMath.Random(36) + 24);
        }

        public override int PerFrameHook()
        {
            if (ChasingVisitor())
            {
                if (speed < 3)
                    StopMoving();
                GameCharacter player = GameSettings.Player;
                if (WarningShown == 0 && IntMath.Abs(player.x - x) <= 24 && IntMath.Abs(player.y - y) <= 24)
                {
                    WarningShown = 1;
                    GameController.ShowMessageOk(WarningText, new GuardWarningAction());
                    GameController.MessageBox.SetTimeout(20);
                }
            }
            if (SelectedItem == -1)
            {
                Collecting = false;
                return 0;
            }
            if (!CollectEnabled)
                return 0;
            if (Collecting)
                return 1;
            Collecting = true;
            return 1;
        }

        public override void StopMoving()
        {
            if (!Collecting)
            {
                if (ScreenMath.NextRandom(2) == 0)
                    Wait = 200;
            }
            else if (ScreenMath.Distance(x, y, CollectPoint.X, CollectPoint.Y) <= 17)
            {
                Collecting = false;
                CollectEnabled = false;
                Wait = 200;
                if (FarmScreen.UseEntryById(SelectedItem, id))
                    SelectedItem = -1;
            }
            ResetMotion();
            if (ChasingVisitor())
                Wait = 0;
        }
    }
}
