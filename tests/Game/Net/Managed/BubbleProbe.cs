using System.Collections.Generic;
using System.Text;
using Game.Areas;
using Game.Foundation;
using Game.Net;
using Game.UI;

namespace GameTests
{
    // Records a surface's colours and rectangles as "color RRGGBB" and "rect x y w h".
    public sealed class RectRecorder : ISurfaceRecorder
    {
        public readonly List<string> Calls = new List<string>();
        public void SetColor(int rgb) { Calls.Add("color " + rgb.ToString("X6")); }
        public bool FillRect(int x, int y, int width, int height) { Calls.Add("rect " + x + " " + y + " " + width + " " + height); return false; }
        public bool DrawRegion(GameImage image, float srcX, float srcY, int w, int h, int transform, int x, int y, int anchor) { Calls.Add("region " + x + " " + y); return false; }
        public bool DrawTextureScaled(GameImage image, int x, int y, int width, int height, bool mirror) { return false; }
    }

    // Speech bubbles laid out with font 16 at a chosen height, ticked, kept on the screen and
    // drawn on a recording surface.
    public static class BubbleProbe
    {
        static SpeechBubble bubble;

        public static void Reset()
        {
            if (GameController.Font16 == null)
                GameController.Font16 = new Game.Screens.UiFont(16, GameController.LabelFontFile, 0x000000, 0x000000);
            // Measured again from the engine font.
            GameController.Font16.font.lineHeight = 0;
            UiComponent.Unit = 1;
            SpeechBubble.CornerSize = 0;
            GameController.CurrentScreen = null;
            AreaBase.Current = null;
            AreaBase.CardTableMode = false;
            AreaBase.FullScaleA = false;
            AreaBase.FullScaleB = false;
            AreaBase.BubbleArea = null;
            bubble = new SpeechBubble();
        }

        // Lays the text out: "lines N lineHeight L height H width W".
        public static string Layout(string text, int fontHeight, int corner, int unit)
        {
            // The font answers this line height (0: its own).
            GameController.Font16.font.lineHeight = fontHeight;
            SpeechBubble.CornerSize = (short)corner;
            UiComponent.Unit = unit;
            bubble = new SpeechBubble();
            bubble.Init(50, text, 0);
            string result = "lines " + bubble.lines.Length + " lineHeight " + SpeechBubble.LineHeight + " height " + bubble.height + " width " + bubble.width;
            UiComponent.Unit = 1;
            return result;
        }

        public static int TextWidth(string text)
        {
            return GameController.Font16.StringWidth(text);
        }

        // The ticks until the bubble expires, or -1 when it has not within the limit.
        public static int TicksToExpire(int lifetime, int limit)
        {
            bubble = new SpeechBubble();
            bubble.lifetime = lifetime;
            for (int i = 1; i <= limit; i++)
                if (bubble.Tick())
                    return i;
            return -1;
        }

        // One tick of a long-lived bubble at (x, y) with the given height; which flag is set
        // (0 none, 1 card tables, 2 and 3 the view flags) and whether an area is current.
        public static string KeepOnScreen(int x, int y, int height, int flag, bool inArea, int screenWidth)
        {
            Reset();
            GameController.ScreenWidth = screenWidth;
            AreaBase.CardTableMode = flag == 1;
            AreaBase.FullScaleA = flag == 2;
            AreaBase.FullScaleB = flag == 3;
            if (inArea)
                GameController.CurrentScreen = new AreaBase();
            bubble.lifetime = 100;
            bubble.height = height;
            bubble.SetPosition(x, y);
            bubble.Tick();
            return bubble.x + "," + bubble.y;
        }

        // The colours and rectangles of a bubble's frame drawn in the style.
        public static string DrawFrame(int style, int corner)
        {
            SpeechBubble.CornerSize = (short)corner;
            RectRecorder recorder = new RectRecorder();
            DrawSurface surface = new DrawSurface();
            surface.Recorder = recorder;
            bubble = new SpeechBubble();
            bubble.style = (sbyte)style;
            bubble.width = 40;
            bubble.height = 30;
            bubble.SetPosition(50, 60);
            bubble.Draw(surface);
            StringBuilder text = new StringBuilder();
            foreach (string call in recorder.Calls)
                text.Append(text.Length > 0 ? "; " : "").Append(call);
            return text.ToString();
        }
    }
}
