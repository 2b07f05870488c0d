using Game.Areas;
using Game.Foundation;

namespace Game.Net
{
    // One card of the card tables: its value (rank times 4 plus suit, rank 0..12 with 12 the
    // highest, -1 face down), the frame table that picks its picture row by rank, its position
    // with an eased glide towards a target, a hit test against the last touch, and four drawing
    // entries through the current painter. The card table area owns the state and the flags.
    public class PlayingCard
    {
        public const int Ranks = 13;
        // Picture rows by rank: B the plain order, A with the two lowest ranks after the others.
        static readonly int[] TableA = { 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0, 1 };
        static readonly int[] TableB = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 };

        public int[] frameTable = (int[])TableB.Clone();
        public sbyte state;
        public sbyte value;
        public int x;
        public int y;
        public int startDistance;
        public sbyte flagA;
        public sbyte flagB;
        public sbyte flagC;
        public int yRemainder;
        public int yStep;
        public int xRemainder;
        public int xStep;
        public int suit;
        public int rank;
        public bool highSuit;
        public int targetY;
        public int targetX;

        public PlayingCard() { }

        public PlayingCard(sbyte value)
        {
            SetValue(value);
        }

        public void SetValue(sbyte value)
        {
            this.value = value;
            suit = value % 4;
            rank = value / 4;
            highSuit = suit == 2 || suit == 3;
            state = 0;
            frameTable = (int[])TableB.Clone();
        }

        public void SetValueAndTable(sbyte value, bool alternative)
        {
            SetValue(value);
            if (alternative)
                frameTable = (int[])TableA.Clone();
        }

        // Everything but the position and the movement.
        public void CopyFrom(PlayingCard other)
        {
            state = other.state;
            value = other.value;
            flagA = other.flagA;
            flagB = other.flagB;
            flagC = other.flagC;
            for (int i = 0; i < Ranks; i++)
                frameTable[i] = other.frameTable[i];
            suit = other.suit;
            rank = other.rank;
            highSuit = other.highSuit;
        }

        public void MoveTo(int x, int y)
        {
            targetX = x;
            targetY = y;
            startDistance = ScreenMath.Distance(this.x, this.y, x, y);
        }

        // One glide step of a quarter of the remaining distance, the sixteenths carried to the
        // next step. -1: already there; 0: arrived (snapped); 3 near the start, 1 in the middle,
        // 2 near the end.
        public int StepMove()
        {
            if (x == targetX && y == targetY)
                return -1;
            if (IntMath.Abs((targetX - x) / 2) <= 1 && IntMath.Abs((targetY - y) / 2) <= 1)
            {
                x = targetX;
                y = targetY;
                return 0;
            }
            if (y != targetY)
            {
                yStep = (targetY - y) * 4;
                yRemainder += yStep;
                y += yRemainder >> 4;
                yRemainder &= 15;
            }
            if (x != targetX)
            {
                xStep = (targetX - x) * 4;
                xRemainder += xStep;
                x += xRemainder >> 4;
                xRemainder &= 15;
            }
            int d = ScreenMath.Distance(x, y, targetX, targetY);
            if (d >= startDistance - startDistance / 4)
                return 3;
            return d > startDistance / 5 ? 1 : 2;
        }

        // The last pointer position within half the card size of the position, edges included.
        public bool HitTest()
        {
            int w = AreaBase.CardWidth / 2;
            int h = AreaBase.CardHeight / 2;
            int px = GameController.PointerX;
            int py = GameController.PointerY;
            return x - w <= px && px <= x + w && y - h <= py && py <= y + h;
        }

        // The painter's four card entries (its operations 7 to 10).
        public void DrawFrameA(DrawSurface surface) { GameController.Painter.DrawMapSpriteA(surface, this); }
        public void DrawFrameB(DrawSurface surface) { GameController.Painter.DrawMapSpriteB(surface, this); }
        public void DrawFrameC(DrawSurface surface) { GameController.Painter.DrawMapSpriteC(surface, this); }
        // The painter's fourth entry takes no flag yet; the flag is the card table's to pass on.
        public void DrawFrameD(DrawSurface surface, bool flag) { GameController.Painter.DrawMapSpriteD(surface, this); }
    }
}
