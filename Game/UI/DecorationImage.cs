using Game.Foundation;
using Game.Screens;

namespace Game.UI
{
    // A picture standing on a point of the map (bottom centre at the point, display scale),
    // culled by its width against the camera. Map pixels; main thread only.
    public class DecorationImage : MapObject
    {
        public bool visible;
        public int imageWidth;
        public GameImage image;

        public void Init(int x, int y, GameImage image)
        {
            visible = true;
            this.x = x;
            this.y = y;
            this.image = image;
            imageWidth = image.width;
        }

        public override void Paint(DrawSurface surface)
        {
            int s = scale;
            MapCamera camera = MapCamera.GetInstance();
            if (x * s + imageWidth / 2 < camera.x || x * s - imageWidth / 2 > camera.x + GameController.ScreenWidth)
                return;
            surface.DrawImage(image, x * s, y * s, DrawSurface.Bottom | DrawSurface.HCenter);
        }
    }
}
