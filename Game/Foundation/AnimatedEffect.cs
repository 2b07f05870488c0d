namespace Game.Foundation
{
    // The base of the controller's animated effects (GameController.Effects): each frame the
    // controller updates and then paints every registered effect. Main thread only.
    public abstract class AnimatedEffect
    {
        // Set by the world when a newer effect starts; the subclasses wind down on it.
        public bool Ending;

        public static void Register(AnimatedEffect effect)
        {
            GameController.Effects.Add(effect);
        }

        public static void Unregister(AnimatedEffect effect)
        {
            GameController.Effects.Remove(effect);
        }

        // A notification with one value; effects that need it override it.
        public virtual void Notify(int value)
        {
        }

        // Leaves the controller's effects; an override calls this base version.
        public virtual void Finish()
        {
            Unregister(this);
        }

        public abstract void Paint(DrawSurface surface);

        public abstract void Update();
    }
}
