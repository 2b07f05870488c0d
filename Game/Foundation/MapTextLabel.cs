using Game.Screens;

namespace Game.Foundation
{
    // A text at a map point (door labels, place names); its drawing comes with the map's drawing.
    public class MapTextLabel : MapObject
    {
        public string text;

        public MapTextLabel(string text, int x, int y)
        {
            this.text = text;
            this.x = x;
            this.y = y;
        }
    }
}
