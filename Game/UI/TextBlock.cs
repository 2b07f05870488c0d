using Game.Foundation;

namespace Game.UI
{
    // A block of text wrapped once to a width and drawn with Font0 at a fixed 14 px line step
    // (unscaled, so the block keeps its spacing at both display scales).
    public class TextBlock
    {
        public const int LineStep = 14;

        public string[] lines;
        public int x;
        public int y;

        public TextBlock(string text, int width, int x, int y)
        {
            lines = GameController.Font0.SplitLines(text, width);
            this.x = x;
            this.y = y;
        }

        public void Paint(DrawSurface surface)
        {
            for (int i = 0; i < lines.Length; i++)
                GameController.Font0.DrawString(surface, lines[i], x, y + LineStep * i, TextAlign.Left);
        }
    }
}
