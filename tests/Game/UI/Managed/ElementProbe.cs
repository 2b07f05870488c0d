using System.Collections.Generic;
using Game.UI;

namespace GameTests
{
    // Text elements: their constructors and the marquee.
    public static class ElementProbe
    {
        // The marquee offsets of `calls` AdvanceMarquee(visible) on a text of that width, then
        // the offset after ResetMarquee.
        public static int[] Marquee(int textWidth, int visible, int calls)
        {
            TextElement line = new TextElement("a line", textWidth);
            List<int> offsets = new List<int>();
            for (int i = 0; i < calls; i++)
            {
                line.AdvanceMarquee(visible);
                offsets.Add(line.marqueeOffset);
            }
            line.ResetMarquee();
            offsets.Add(line.marqueeOffset);
            return offsets.ToArray();
        }

        // visible, step, offset, width, x, y of the three constructors' elements.
        public static int[] Made()
        {
            TextElement plain = new TextElement();
            TextElement sized = new TextElement("abc", 42);
            TextElement placed = new TextElement();
            placed.InitAt(7, 9, "xyz");
            List<int> values = new List<int>();
            foreach (TextElement e in new TextElement[] { plain, sized, placed })
                values.AddRange(new int[] { e.visible ? 1 : 0, e.marqueeStep, e.marqueeOffset, e.textWidth, e.x, e.y });
            return values.ToArray();
        }
    }
}
