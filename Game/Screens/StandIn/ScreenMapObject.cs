namespace Game.Screens
{
    // Stand-in of the multi-list screen's map object base: a position in map pixels, the visible
    // flag its constructor sets and the display scale its objects draw at.
    public class ScreenMapObject
    {
        public static int Scale = 1;

        public int x;
        public int y;
        public bool visible;

        public ScreenMapObject()
        {
            visible = true;
        }
    }
}
