using Game.Areas;
using Game.Foundation;
using Game.Screens;

namespace Game.UI
{
    // A labelled pin over a point of the map: the World's pin image, the pin head bobbing by
    // bob / 2 map pixels and the label above it. Off when the notice screen's option 1 is 1;
    // hidden while the ring menu is open unless alwaysShown. Map pixels; main thread only.
    public class MapPin : MapObject
    {
        public bool visible;
        public string text;
        // Animation phase 0 .. 7.
        public sbyte bob;
        public bool alwaysShown;

        public MapPin(string text, int x, int y)
        {
            visible = true;
            this.text = text;
            this.x = x;
            this.y = y;
            RandomSource random = ScreenMath.random ?? (ScreenMath.random = new RandomSource());
            bob = (sbyte)random.NextInt(8);
        }

        public override void Update()
        {
            bob = (sbyte)((bob + 1) % 8);
        }

        public override void Paint(DrawSurface surface)
        {
            if (NoticeScreen.GetInstance().Values[1] == 1)
                return;
            if (!alwaysShown && RadialMenuScreen.IsRingOpen)
                return;
            int s = scale;
            MapCamera camera = MapCamera.GetInstance();
            int px = x * s, py = y * s;
            if (px < camera.x || px > camera.x + GameController.ScreenWidth || py < camera.y
                || py > camera.y + GameController.ScreenHeight + 10)
                return;
            surface.DrawImage(World.pinImage, px, py, DrawSurface.HCenter | DrawSurface.VCenter);
            if (World.pinHeadSheet != null)
                World.pinHeadSheet.DrawFrame(0, px, (y - 10 + bob / 2) * s, 0, DrawSurface.Bottom | DrawSurface.HCenter, surface);
            GameController.Font6.DrawString(surface, text, px, (y - 32 + bob / 2) * s, TextAlign.Centre);
        }
    }
}
