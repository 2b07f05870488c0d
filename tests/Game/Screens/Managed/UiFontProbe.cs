using System.Threading;
using Game.Foundation;
using Game.Screens;
using MirelEngine;

namespace GameTests
{
    // The game's UI fonts in the player's engine: what the constructors make of each kind at a
    // display scale, Replace and RgbToColor, and a frame of one line per kind (FontLinesBehaviour
    // paints it on every repaint).
    public static class UiFontProbe
    {
        // The screenshot's layout: kinds 0 to 4 down the left column, 5 to 9 down the right one,
        // each line LineText at (column x, LineTop + row * LineStep), over Background.
        public const string LineText = "HHH";
        public const int Background = 0x602060;
        public const int LeftColumn = 8, RightColumn = 168, LineTop = 4, LineStep = 46;

        public static string Replace(string text, string pattern, string replacement)
        {
            return new UiFont(0).Replace(text, pattern, replacement);
        }

        // Red, green, blue and alpha.
        public static float[] RgbToColor(int rgb)
        {
            Color colour = UiFont.RgbToColor(rgb);
            return new float[] { colour.r, colour.g, colour.b, colour.a };
        }

        public static int[] Sizes() { return UiFont.sizes; }

        // Per kind at the display scale: PixelSize, and for kinds 0 to 14 the kind-only font's
        // pixel size, outline style and font code, 1 when its font resource loaded, its text and
        // outline colours as 0xRRGGBB (channels times 255, rounded) ({PixelSize, -1 ...} for 15
        // and 16).
        public static int[] Kinds(int displayScale)
        {
            ScriptHost.DisplayScale = displayScale;
            try
            {
                int[] figures = new int[UiFont.KindCount * 7];
                for (int kind = 0; kind < UiFont.KindCount; kind++)
                {
                    int at = kind * 7;
                    figures[at] = UiFont.PixelSize(kind, displayScale);
                    for (int k = 1; k < 7; k++)
                        figures[at + k] = -1;
                    if (kind >= UiFont.ColourKindCount)
                        continue;
                    GameFont font = new UiFont(kind).font;
                    figures[at + 1] = font.size;
                    figures[at + 2] = font.outlineMode;
                    figures[at + 3] = font.fontCode;
                    figures[at + 4] = font.font != null ? 1 : 0;
                    figures[at + 5] = Rgb(font.textColor);
                    figures[at + 6] = Rgb(font.outlineColor);
                }
                return figures;
            }
            finally
            {
                ScriptHost.DisplayScale = 1;
            }
        }

        // The kind-only constructor's font resource per kind 0 to 14 at the display scale.
        public static string[] Resources(int displayScale)
        {
            string[] names = new string[UiFont.ColourKindCount];
            for (int kind = 0; kind < names.Length; kind++)
                names[kind] = UiFont.KindFontResource(kind, displayScale);
            return names;
        }

        // What a constructor raised ("" for nothing): 0 kind only, 1 kind and file name, 2 with colours.
        public static string Construct(int form, int kind)
        {
            try
            {
                if (form == 0)
                    new UiFont(kind);
                else if (form == 1)
                    new UiFont(kind, "Labels.ttf");
                else
                    new UiFont(kind, "Labels.ttf", 0xFFFFFF, 0x5A5C5C);
                return "";
            }
            catch (System.Exception failure)
            {
                return failure.GetType().Name + ": " + failure.Message;
            }
        }

        // The line height of kind 0, and TextHeight of three lines.
        public static int[] Heights()
        {
            UiFont font = new UiFont(0);
            return new int[] { font.LineHeight(), font.TextHeight(new string[] { "a", "b", "c" }) };
        }

        static UiFont[] lineFonts;
        static DrawSurface surface;
        public static bool PaintLines;
        // Run first on every repaint while set: other probes' drawing that needs the GUI pass.
        public static System.Action RepaintHook;

        // Kinds 0 to 9 at display scale 2, the game's default device.
        public static void PrepareLines()
        {
            if (ScriptHost.MainThreadName == null)
                ScriptHost.MainThreadName = Thread.CurrentThread.Name;
            ScriptHost.DisplayScale = 2;
            lineFonts = new UiFont[10];
            for (int kind = 0; kind < lineFonts.Length; kind++)
                lineFonts[kind] = new UiFont(kind);
            ScriptHost.DisplayScale = 1;
            PaintLines = true;
        }

        public static void Paint()
        {
            if (RepaintHook != null)
                RepaintHook();
            if (!PaintLines)
                return;
            if (surface == null)
                surface = new DrawSurface();
            surface.ResetState();
            surface.SetColor(Background);
            surface.FillRect(0, 0, 320, 240);
            GameController.ScreenWidth = 0;
            for (int kind = 0; kind < lineFonts.Length; kind++)
                lineFonts[kind].DrawString(surface, LineText, kind < 5 ? LeftColumn : RightColumn, LineTop + (kind % 5) * LineStep, 0);
        }

        static int Rgb(Color colour)
        {
            return (Channel(colour.r) << 16) | (Channel(colour.g) << 8) | Channel(colour.b);
        }

        static int Channel(float value)
        {
            return (int)System.Math.Round(value * 255);
        }
    }
}
