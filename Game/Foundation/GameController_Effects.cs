namespace Game.Foundation
{
    // The animated effects: updated in the controller's update and painted over the current
    // screen every frame. Only weather bursts so far (EffectBurst); the effects' base class comes
    // with its issue. An effect may leave the list during its own update.
    public partial class GameController
    {
        // EffectBurst items; main thread only.
        public static ObjectList Effects = new ObjectList();

        static void UpdateEffects()
        {
            for (int i = 0; i < Effects.Count();)
            {
                object effect = Effects.Get(i);
                ((EffectBurst)effect).Update();
                if (i < Effects.Count() && Effects.Get(i) == effect)
                    i++;
            }
        }

        static void PaintEffects(DrawSurface surface)
        {
            for (int i = 0; i < Effects.Count(); i++)
                ((EffectBurst)Effects.Get(i)).Paint(surface);
        }
    }
}
