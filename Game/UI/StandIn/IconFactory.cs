using Game.Foundation;
using MirelEngine;

namespace Game.UI
{
    // Stand-in of the game's font style over GameFont and the game's font resource: height,
    // wrapping, width and drawing, each call one log line. The UI fonts issue replaces it with
    // the styles' own sizes and colours.
    public class IconFactory
    {
        public const string FontResource = "Fonts/Game";

        readonly GameFont font;
        readonly string name;

        public IconFactory(int index) : this("font " + index, 14 + 2 * (index % 3), true) { }
        public IconFactory(string name) : this(name, 16, true) { }
        public IconFactory(string name, int value) : this(name + " " + value, 16, true) { }

        // A label factory of the given size; the stand-in draws in its own two colours.
        public static IconFactory Create(int size, string text, int colourA, int colourB) { return new IconFactory(text, size, true); }

        IconFactory(string name, int size, bool sized)
        {
            this.name = name;
            int scale = ScriptHost.DisplayScale == 2 ? 2 : 1;
            font = new GameFont(FontResource, size * scale, 0, 0, Color.white, Color.gray);
            StandInLog.Call("IconFactory " + name + " created");
        }

        // When positive, the height GetHeight answers (tests of the classes that lay text out).
        internal int heightForTests;

        public int GetHeight()
        {
            StandInLog.Call("IconFactory " + name + ".GetHeight");
            return heightForTests > 0 ? heightForTests : font.GetLineHeight();
        }

        public ObjectList WrapText(string text, int width)
        {
            StandInLog.Call("IconFactory " + name + ".WrapText");
            return font.WrapText(text, width);
        }

        public int GetWidth(string text)
        {
            StandInLog.Call("IconFactory " + name + ".GetWidth");
            return font.TableStringWidth(text);
        }

        // Anchors of DrawSurface: horizontal centre or right edge at x, vertical centre or bottom
        // at y; otherwise the text's top left is (x, y).
        public void DrawString(DrawSurface surface, string text, int x, int y, int anchor)
        {
            StandInLog.Call("IconFactory " + name + ".DrawString");
            int align = (anchor & DrawSurface.HCenter) != 0 ? 2 : (anchor & DrawSurface.Right) != 0 ? 1 : 0;
            if ((anchor & DrawSurface.VCenter) != 0)
                y -= font.GetLineHeight() / 2;
            else if ((anchor & DrawSurface.Bottom) != 0)
                y -= font.GetLineHeight();
            font.DrawString(surface, text, x, y, align);
        }
    }
}
