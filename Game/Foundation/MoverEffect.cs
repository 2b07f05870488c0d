namespace Game.Foundation
{
    // What an EasedMover moves: drawn at the mover's position, advanced once per update.
    public abstract class MoverEffect
    {
        public abstract void Draw(object argument, int x, int y);
        public abstract void Advance();
    }
}
