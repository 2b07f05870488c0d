using Game.Screens;

namespace Game.UI
{
    // A map element with a marker kind and a size in screen pixels. Kinds 0 and -1 ... -8 are map
    // markers it draws itself (its drawing comes with the map's drawing); other kinds are drawn by
    // their owners. The map's element base is MapObject (position, foot point).
    public class UiElement : MapObject
    {
        public bool visible;
        // Marker kind (32-bit, unlike MapObject's signed-byte kind).
        public new int kind;
        // Width in screen pixels (the camera test); the height is MapObject's.
        public short width;

        public UiElement()
        {
            visible = true;
        }

        public UiElement(int x, int y)
        {
            visible = true;
            this.x = x;
            this.y = y;
        }

        public UiElement(int kind, int x, int y, int width, int height)
        {
            Init(kind, x, y, width, height);
        }

        // All five stored; width and height kept in 16 bits.
        public void Init(int kind, int x, int y, int width, int height)
        {
            visible = true;
            this.kind = kind;
            this.x = x;
            this.y = y;
            this.width = (short)width;
            this.height = (short)height;
        }
    }
}
