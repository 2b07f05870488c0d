using Game.Foundation;
using Game.UI;

namespace Game.Screens
{
    // The base of everything placed on the map: characters, image elements, texts and effects.
    public class MapObject
    {
        // The display scale, copied when the class is first used.
        public static int scale = UiComponent.Unit;

        // Map pixels; y is the foot point and the draw-order key.
        public int x;
        public int y;
        public sbyte kind;
        // Height above the foot point.
        public short height;

        public virtual void Paint(DrawSurface surface) { }
        public virtual void Update() { }
    }
}
