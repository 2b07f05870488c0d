using Game.Net;
using Game.Screens;

namespace Game.Foundation
{
    // A creature of the multi-list screen's pen: placed at a random spot of it, wandering between
    // random spots, walking toward the items of its list, hopping now and then and, while
    // collecting (move mode 2), showing a small animated marker. The pen is the screen's corner
    // point and width in tiles.
    public class PenAnimal : MapActor
    {
        // Set by the class initialiser; not read here.
        public static int SharedFive;
        // The pasture's height in tiles before the bought extra columns.
        public static int PastureBase;
        // The marker's colours, chosen by the world's colour index.
        public static readonly int[] MarkerColours = { 0xFFFFFF, 0xFFFF00, 0x00FF00, 0xFF8000 };

        // X, Y place the marker; Value counts its frames.
        public SlotEntry Marker;
        // Frames left of a hop.
        public sbyte Hop;

        static PenAnimal()
        {
            SharedFive = 5;
        }

        public PenAnimal(int id, int kind, int followId)
        {
            Init(0, 0, id, kind);
            FollowId = (sbyte)followId;
            Group = 1;
            walkMode = 7;
            Marker = new SlotEntry(-10, 0, ScreenMath.Random(8));
        }

        public override void Place()
        {
            SlotEntry pen = FarmScreen.leftAnchor;
            Target = new SlotEntry(pen.X + ScreenMath.Random(FarmScreen.pastureHeight - 1) * 24, pen.Y + ScreenMath.Random(3) * 24 + 12);
            SetPosition(Target.X, Target.Y);
        }

        public override void PickRandomStep()
        {
            SlotEntry pen = FarmScreen.leftAnchor;
            Target = new SlotEntry(pen.X + ScreenMath.Random(FarmScreen.pastureHeight - 2) * 24 + 30, pen.Y + ScreenMath.Random(3) * 24 + 12);
        }

        public override void WalkTo(SlotEntry entry)
        {
            Target = new SlotEntry(entry.X + ScreenMath.Random(20) - 10, entry.Y + ScreenMath.Random(20) - 10);
        }

        // The pen's own ground is what the world does not call walkable: there the velocity
        // points along the step and the move is free (false); elsewhere it stops (true).
        public override bool CanMove(int dx, int dy)
        {
            if (state == 0 || state == 1)
                state = 1;
            if (!World.IsWalkableTile(targetX + dx, targetY + dy))
            {
                if (dx != 0)
                    velocityX = dx > 0 ? speed : -speed;
                if (dy != 0)
                    velocityY = dy > 0 ? speed : -speed;
                return false;
            }
            velocityX = 0;
            velocityY = 0;
            return true;
        }

        // A random item of its list, but never one on a blocking tile or one the screen marked.
        public override EasedMover PickItem()
        {
            EasedMover item = base.PickItem();
            if (item == null || !World.IsWalkableTile(item.x, item.y))
                return null;
            FeedPiece fieldItem = item as FeedPiece;
            return fieldItem != null && fieldItem.Marked != 0 ? null : item;
        }

        public override void Update()
        {
            if (MoveMode == 2)
            {
                if (Marker.Value == 6 || Marker.X == -10)
                {
                    Marker.X = facing == 0 ? x + 3 : x - 3;
                    Marker.Y = y + 2;
                }
                Marker.Value++;
                if (Marker.Value > 17)
                    Marker.Value = 6;
            }
            TableRecord record = UsableRecord();
            if (record == null)
                return;
            int f = FrameAt(record, state, frame);
            if (f >= 0)
                Frame = (sbyte)f;
            if (ScreenMath.Random(100) == 2 && Hop <= 0 && state == 0)
                Hop = 8;
            if (Hop > 0)
            {
                Frame = (sbyte)(4 - Hop / 3);
                Hop--;
                int l = Hop < 4 ? Hop : 4 - Hop % 4;
                Lift = (sbyte)-(l + 5);
            }
            else
                Lift = 0;
            base.Update();
        }

        public override void Paint(DrawSurface surface)
        {
            base.Paint(surface);
            if (MoveMode == 2 && Marker.Value < 16)
                surface.SetColor(MarkerColours[(World.ColourIndex % MarkerColours.Length + MarkerColours.Length) % MarkerColours.Length]);
        }
    }
}
