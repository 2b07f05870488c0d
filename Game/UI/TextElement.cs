namespace Game.UI
{
    // One line of text with its pixel width (measured by its creator with the font it is drawn
    // in) and a marquee offset for a line wider than its space: the owner advances it once per
    // paint and draws the text at its left edge minus the offset when that is not negative, so
    // the line scrolls a pixel a frame until its end shows, then rests at its start for 20
    // frames. The owners draw the text themselves.
    public class TextElement : UiElement
    {
        public string text;
        public int textWidth;
        public int marqueeStep;
        public int marqueeOffset;
        // The controller's notices and the dialog's lines: the line's colour, and where a
        // scrolling notice stops (minus its width).
        public int colour;
        public int endX;

        public TextElement()
        {
            marqueeStep = 1;
        }

        public TextElement(string text, int width)
        {
            marqueeStep = 1;
            this.text = text;
            textWidth = width;
        }

        public void InitAt(int x, int y, string text)
        {
            marqueeStep = 1;
            visible = true;
            this.x = x;
            this.y = y;
            this.text = text;
        }

        public void ResetMarquee()
        {
            marqueeStep = 1;
            marqueeOffset = 0;
        }

        public void AdvanceMarquee(int visibleWidth)
        {
            marqueeOffset += marqueeStep;
            if (marqueeOffset > textWidth - visibleWidth)
                marqueeOffset = -20;
        }
    }
}
