namespace Game.Foundation
{
    // The animated effects (AnimatedEffect: the weather bursts and others): updated in the
    // controller's update and painted over the current screen every frame. An effect may leave
    // the list during its own update.
    public partial class GameController
    {
        // AnimatedEffect items; main thread only.
        public static ObjectList Effects = new ObjectList();

        internal static void UpdateEffects()
        {
            for (int i = 0; i < Effects.Count();)
            {
                object effect = Effects.Get(i);
                ((AnimatedEffect)effect).Update();
                if (i < Effects.Count() && Effects.Get(i) == effect)
                    i++;
            }
        }

        internal static void PaintEffects(DrawSurface surface)
        {
            for (int i = 0; i < Effects.Count(); i++)
                ((AnimatedEffect)Effects.Get(i)).Paint(surface);
        }
    }
}
