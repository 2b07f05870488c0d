using System.Collections.Generic;
using MirelEngine;

namespace Game.Foundation
{
    // The game's text face: an engine font at one size with a text colour, an outline colour and
    // an outline mode (0 plain, 1 shadow up-left, 2 outline, 3 shadow above). Measures exactly
    // through the GUI style, or quickly from a per-character width table built once; wraps text
    // into lines; draws aligned text through the drawing surface. Main thread only.
    public class GameFont
    {
        // Characters of the width table. Group 0 is measured one by one; every character of
        // groups 1 to 14 takes the width of its group's first (a letter's accented or stroked
        // forms share its width).
        public static char[][] groups;

        static readonly string[] GroupTexts = {
            "0123456789bcfghjklmnpqrstvwxzBCFGHJKLMNPQRSTVWXZ .,:!?-/(",
            "a\u00E0\u00E1\u1EA3\u00E3\u1EA1\u0103\u1EB1\u1EAF\u1EB3\u1EB5\u1EB7\u00E2\u1EA7\u1EA5\u1EA9\u1EAB\u1EAD",
            "e\u00E8\u00E9\u1EBB\u1EBD\u1EB9\u00EA\u1EC1\u1EBF\u1EC3\u1EC5\u1EC7",
            "E\u00C8\u00C9\u1EBA\u1EBC\u1EB8\u00CA\u1EC0\u1EBE\u1EC2\u1EC4\u1EC6",
            "i\u00EC\u00ED\u1EC9\u0129\u1ECB",
            "o\u00F2\u00F3\u1ECF\u00F5\u1ECD\u00F4\u1ED3\u1ED1\u1ED5\u1ED7\u1ED9\u01A1\u1EDD\u1EDB\u1EDF\u1EE1\u1EE3",
            "I\u00CC\u00CD\u1EC8\u0128\u1ECA",
            "A\u00C0\u00C1\u1EA2\u00C3\u1EA0\u0102\u1EB0\u1EAE\u1EB2\u1EB4\u1EB6\u00C2\u1EA6\u1EA4\u1EA8\u1EAA\u1EAC",
            "u\u00F9\u00FA\u1EE7\u0169\u1EE5\u01B0\u1EEB\u1EE9\u1EED\u1EEF\u1EF1",
            "y\u1EF3\u00FD\u1EF7\u1EF9\u1EF5",
            "O\u00D2\u00D3\u1ECE\u00D5\u1ECC\u00D4\u1ED2\u1ED0\u1ED4\u1ED6\u1ED8\u01A0\u1EDC\u1EDA\u1EDE\u1EE0\u1EE2",
            "U\u00D9\u00DA\u1EE6\u0168\u1EE4\u01AF\u1EEA\u1EE8\u1EEC\u1EEE\u1EF0",
            "Y\u1EF2\u00DD\u1EF6\u1EF8\u1EF4",
            "d\u0111",
            "D\u0110",
        };

        // Sample texts: the width of an unknown character, the height of a line.
        const string WidthSample = "m";
        const string HeightSample = "Ay";
        // Typographic quotes and dashes are drawn with their plain forms.
        const string MapFrom = "\u2018\u2019\u201C\u201D\u2013\u2014";
        const string MapTo = "''\"\"--";

        public Font font;
        public string mapFrom;
        public string mapTo;
        public sbyte[][] widths;
        public int size = 15;
        public int lineHeight;
        public int defaultWidth;
        public Color textColor = Color.white;
        public Color outlineColor = Color.gray;
        public int outlineMode;
        public sbyte fontCode;

        // The width table's lookup, so that a character costs one index instead of a scan of all
        // 205 group entries. tableSlot: by character code, 1 + the index of the character among
        // the distinct group characters, 0 for a character in no group (codes past its end are in
        // no group). slotWidths, per font: by slot, the sum of the character's widths over every
        // group position that holds it, which is what the scan adds. Both are built with the
        // groups and the widths, which stay as built.
        static ushort[] tableSlot;
        static int tableSlotCount;
        int[] slotWidths;

        static GameFont()
        {
            groups = new char[GroupTexts.Length][];
            int highest = 0;
            for (int j = 0; j < GroupTexts.Length; j++)
            {
                groups[j] = GroupTexts[j].ToCharArray();
                foreach (char character in groups[j])
                    highest = System.Math.Max(highest, character);
            }
            tableSlot = new ushort[highest + 1];
            foreach (char[] group in groups)
                foreach (char character in group)
                    if (tableSlot[character] == 0)
                        tableSlot[character] = (ushort)++tableSlotCount;
        }

        // A missing font resource leaves font null (the skin's default font draws); another kind
        // of object there fails the cast.
        public GameFont(string fontResource, int size, int outlineMode, sbyte fontCode, Color textColor, Color outlineColor)
        {
            mapFrom = MapFrom;
            mapTo = MapTo;
            this.fontCode = fontCode;
            font = (Font)Resources.Load(fontResource);
            this.size = size;
            this.textColor = textColor;
            this.outlineColor = outlineColor;
            this.outlineMode = outlineMode;
            defaultWidth = MeasureString(WidthSample);
            widths = new sbyte[groups.Length][];
            for (int j = 0; j < groups.Length; j++)
            {
                widths[j] = new sbyte[groups[j].Length];
                int shared = j == 0 ? 0 : MeasureString(groups[j][0].ToString());
                for (int k = 0; k < groups[j].Length; k++)
                    widths[j][k] = (sbyte)(j == 0 ? MeasureString(groups[j][k].ToString()) : shared);
            }
            slotWidths = new int[tableSlotCount + 1];
            for (int j = 0; j < groups.Length; j++)
                for (int k = 0; k < groups[j].Length; k++)
                    slotWidths[tableSlot[groups[j][k]]] += widths[j][k];
        }

        // The exact width, through the engine's style measurement.
        public int MeasureString(string text)
        {
            GUIStyle style = new GUIStyle();
            style.font = font;
            style.fontSize = size;
            return (int)style.CalcSize(new GUIContent(text)).x;
        }

        // The width from the table; a character in no group counts defaultWidth. A character that
        // several group positions hold counts the width of each (the table's sums), as a scan of
        // every group and position without a stop at the first hit would add them.
        public int TableStringWidth(string text)
        {
            int sum = 0;
            for (int c = 0; c < text.Length; c++)
                sum += TableCharWidth(text[c]);
            return sum;
        }

        // One character's table width; a string's is the sum of its characters'.
        int TableCharWidth(char character)
        {
            ushort[] slots = tableSlot;
            int slot = character < slots.Length ? slots[character] : 0;
            return slot != 0 ? slotWidths[slot] : (sbyte)defaultWidth;
        }

        // A constant-time upper estimate.
        public int EstimateWidth(string text)
        {
            return text.Length * defaultWidth;
        }

        public int GetLineHeight()
        {
            if (lineHeight < 1)
            {
                GUIStyle style = new GUIStyle();
                style.font = font;
                style.fontSize = size;
                lineHeight = (int)style.CalcSize(new GUIContent(HeightSample)).y + 2;
            }
            return lineHeight;
        }

        // The text as drawn: unless the font code is 10, 14, 15 or 16, each character found in
        // mapFrom becomes the character at the same position of mapTo. A text with nothing to
        // change is answered as it is (no copy: texts are drawn every frame).
        public string SubstitutedText(string text)
        {
            if (fontCode == 10 || fontCode == 14 || fontCode == 15 || fontCode == 16)
                return text;
            int first = -1;
            for (int i = 0; i < text.Length && first < 0; i++)
                if (mapFrom.IndexOf(text[i]) >= 0)
                    first = i;
            if (first < 0)
                return text;
            char[] drawn = text.ToCharArray();
            for (int i = first; i < text.Length; i++)
                for (int j = 0; j < mapFrom.Length; j++)
                    if (mapFrom[j] == text[i])
                        drawn[i] = mapTo[j];
            return new string(drawn);
        }

        // The label style of the draws: a copy of the skin's label with this face and size, made
        // once per skin label (a new skin, or the default one after it, makes a new copy); the
        // draws set only its alignment and text colour. Texts are drawn every frame, and a new
        // style each time is a native object, a finaliser and garbage per text.
        GUIStyle drawStyle;
        GUIStyle drawStyleSource;

        GUIStyle DrawStyle()
        {
            GUIStyle label = GUI.skin.label;
            if (drawStyle == null || !ReferenceEquals(label, drawStyleSource))
            {
                drawStyle = new GUIStyle(label);
                drawStyle.font = font;
                drawStyle.fontSize = size;
                drawStyleSource = label;
            }
            return drawStyle;
        }

        // The (dx, dy) of each label of an outline mode, in drawing order, the text's own last;
        // the colour of every label but the last is the outline colour.
        static readonly int[] PlainLabels = { 0, 0 };
        static readonly int[] ShadowUpLeftLabels = { -1, -1, 0, 0 };
        static readonly int[] OutlineLabels = { -1, -1, 1, 1, -1, 1, 1, -1, 0, 0 };
        static readonly int[] FullOutlineLabels = { -1, -1, 1, 1, -1, 1, 1, -1, -1, 0, 1, 0, 0, 1, 0, -1, 0, 0 };
        static readonly int[] ShadowAboveLabels = { 0, -1, 0, 0 };

        int[] LabelOffsets()
        {
            switch (outlineMode)
            {
            case 0: return PlainLabels;
            case 1: return ShadowUpLeftLabels;
            case 2: return ScriptHost.NewerDevice ? FullOutlineLabels : OutlineLabels;
            case 3: return ShadowAboveLabels;
            }
            return null;
        }

        // Left: the text starts at x; Right: it ends at x; Centre: it is centred on x. The outline's labels
        // and then the text's, by the outline mode (0 plain, 1 shadow up-left, 2 outline: the four
        // diagonals, and on newer devices the four sides too, 3 shadow above); another mode draws
        // nothing.
        public void DrawString(DrawSurface surface, string text, int x, int y, TextAlign align)
        {
            int[] offsets = LabelOffsets();
            if (offsets == null)
                return;
            string drawn = SubstitutedText(text);
            GUIStyle style = DrawStyle();
            int boxWidth = EstimateWidth(text) + 10;
            if (boxWidth < GameController.ScreenWidth)
                boxWidth = GameController.ScreenWidth;
            int px = x, py = y;
            int alignment = 0;
            if (align == TextAlign.Right)
            {
                px = x - boxWidth;
                alignment = 2;
            }
            else if (align == TextAlign.Centre)
            {
                px = x - boxWidth / 2;
                alignment = 1;
            }
            style.alignment = alignment;
            surface.DrawTextLabels(drawn, px, py, style, boxWidth, offsets, outlineColor, textColor);
        }

        // The lines of text that fit maxWidth by the width table. Texts under 5 characters are
        // one line; a word longer than the width is broken where the width was exceeded; line
        // feeds end lines and are not kept; spaces starting a line are skipped.
        public ObjectList WrapText(string text, int maxWidth)
        {
            List<object> lines = new List<object>();
            int n = text.Length;
            if (n < 5)
            {
                lines.Add(text);
                return new ObjectList(lines);
            }
            int start = 0, i = 0;
            while (true)
            {
                // The table width of the line taken so far, text[start..i), grown by each
                // character's width: the table width of a string is the sum of its characters'.
                int lineWidth = 0;
                while (lineWidth < maxWidth)
                {
                    lineWidth += TableCharWidth(text[i]);
                    i += 1;
                    if (text[i] == '\n')
                        break;
                    if (i >= n - 1)
                    {
                        i = n - 1;
                        break;
                    }
                }
                if (i != n - 1 && text[i + 1] != ' ')
                {
                    int saved = i;
                    while (!(text[i + 1] == '\n' || (text[i + 1] == ' ' && text[i] != ' ') || i == start))
                        i -= 1;
                    if (i == start)
                        i = saved;
                }
                string segment = text.Substring(start, i - start + 1);
                if (segment.Length > 0 && segment[0] == '\n')
                    segment = segment.Substring(1);
                if (segment.Length > 0 && segment[segment.Length - 1] == '\n')
                    segment = segment.Substring(0, segment.Length - 1);
                lines.Add(segment);
                if (i == n - 1)
                    break;
                start = i + 1;
                while (start < n - 1 && text[start] == ' ')
                    start += 1;
                if (start == n - 1)
                {
                    char last = text[n - 1];
                    if (last != ' ' && last != '\n')
                        lines.Add(last.ToString());
                    break;
                }
                i = start;
            }
            return new ObjectList(lines);
        }

        public string[] SplitLines(string text, int maxWidth)
        {
            ObjectList lines = WrapText(text, maxWidth);
            string[] result = new string[lines.Count()];
            for (int k = 0; k < result.Length; k++)
                result[k] = (string)lines.Get(k);
            return result;
        }

    }
}
