namespace Game.Foundation
{
    // A point that glides toward its target by halving the remaining distance each step; the
    // base of the game's small moving effects.
    public class EasedMover
    {
        public int x;
        public int y;
        public MoverEffect effect;
        public short mode;
        public short targetY;
        public short targetX;
        public short startDistance;

        public void SetPosition(int x, int y)
        {
            this.x = x;
            this.y = y;
        }

        public void Init(int x, int y, int mode)
        {
            this.x = x;
            this.y = y;
            targetX = (short)x;
            targetY = (short)y;
            this.mode = (short)mode;
        }

        public void MoveTo(int tx, int ty)
        {
            targetX = (short)tx;
            targetY = (short)ty;
            startDistance = (short)ScreenMath.Distance(x, y, tx, ty);
        }

        // -1 at rest, 0 on the step that snaps to the target, 1 while more than the last fifth
        // of the way is left, 2 within it.
        public int Step()
        {
            if (x == targetX && y == targetY)
                return -1;
            if (IntMath.Abs((targetX - x) / 2) <= 1 && IntMath.Abs((targetY - y) / 2) <= 1)
            {
                x = targetX;
                y = targetY;
                return 0;
            }
            if (x != targetX)
                x += (targetX - x) / 2;
            if (y != targetY)
                y += (targetY - y) / 2;
            int d = ScreenMath.Distance(x, y, targetX, targetY);
            return startDistance / 5 < d ? 1 : 2;
        }

        public virtual void Update()
        {
            effect.Advance();
        }

        public virtual void Paint(object argument)
        {
            effect.Draw(argument, x, y);
        }
    }
}
