namespace Game.UI
{
    // Stand-in of one laid-out text line: the notices of the controller use it. The UI issue
    // replaces it.
    public class TextElement
    {
        public bool visible;
        public int x;
        public int y;
        public string text;
        public int colour;
        // Where the line stops scrolling (a notice: minus its width).
        public int endX;

        public void InitAt(int x, int y, string text)
        {
            StandInLog.Call("TextElement.InitAt " + x + ", " + y);
            visible = true;
            this.x = x;
            this.y = y;
            this.text = text;
        }
    }
}
