using Game.Screens;

namespace Game.Foundation
{
    // A short-lived sprite in the world's object list: a random frame of EffectBurst.BlipSheet
    // at its position for 200 updates, then it leaves the list.
    public class MapBlip : MapObject
    {
        public const int Lifetime = 200;

        public EffectBurst owner;
        // At the blip's position; its mode holds the frame (0 to 3).
        public EasedMover mover;
        // Updates left.
        public int lifetime;

        public MapBlip(EffectBurst owner, int x, int y)
        {
            this.owner = owner;
            this.x = x;
            this.y = y;
            mover = new EasedMover();
            mover.Init(x, y, ScreenMath.Random(4));
            lifetime = Lifetime;
        }

        public override void Paint(DrawSurface surface)
        {
            if (EffectBurst.BlipSheet != null)
                EffectBurst.BlipSheet.DrawFrame(mover.mode, x, y, 0, DrawSurface.HCenter | DrawSurface.VCenter, surface);
        }

        public override void Update()
        {
            if (--lifetime == 0)
                World.objects.Remove(this);
        }
    }
}
