using Game.Areas;
using Game.Foundation;
using Game.Screens;
using Game.UI;

namespace Game.Net
{
    // A timed text bubble above a figure on the map: wraps its text with font 16, sizes a frame
    // with corner pieces around the lines, counts its lifetime down, keeps itself on the screen
    // in the map areas and draws frame, tail and text. (x, y) is the tail's tip: the bubble's
    // horizontal centre and bottom.
    public class SpeechBubble
    {
        public const int FontIndex = 16;
        public const int FillColor1 = 0xFFF1CC;
        public const int BorderColor1 = 0xE43A00;
        public const int FillColor0 = 0xFFFFFF;
        public const int BorderColor0 = 0x000001;

        // Side of the square corner pieces, and the pieces (frames 0..3: top left, top right,
        // bottom right, bottom left) and tail picture of each style; the controller's shared
        // pictures fill them.
        public static short CornerSize;
        // The pictures' names in the UI pack (the data builder draws them:
        // tools/databuilder/GameSharedPictures.h) and their frame size.
        public const string CornerSheetStem = "BubbleCorners";
        public const string TailStem = "BubbleTail";
        public const short FrameSize = 8;
        public static SpriteSheet[] CornerSheets = new SpriteSheet[2];
        public static GameImage[] TailImages = new GameImage[2];
        // Font 16's height minus 5.
        public static short LineHeight;

        public string[] lines = new string[0];
        // Remaining ticks; the bubble expires when it reaches 0, a negative one never does.
        public int lifetime;
        public int x;
        public int y;
        public int height;
        public int width;
        // 0 or 1: the colours, corner pieces and tail.
        public sbyte style;

        public void Init(int lifetime, string text, sbyte style)
        {
            this.style = style;
            Layout(lifetime, text);
            LineHeight = (short)(Font().LineHeight() - 5);
        }

        public void SetPosition(int x, int y)
        {
            this.x = x;
            this.y = y;
        }

        public void Layout(int lifetime, string text)
        {
            int u = UiComponent.Unit;
            UiFontBase font = Font();
            LineHeight = (short)(font.LineHeight() - 5);
            ObjectList wrapped = font.WrapText(text ?? "", 80 * u - 25 * u);
            lines = new string[wrapped.Count()];
            for (int i = 0; i < lines.Length; i++)
                lines[i] = (string)wrapped.Get(i);
            height = LineHeight * lines.Length + 8;
            if (height < 2 * CornerSize)
                height = 2 * CornerSize + 10 * u;
            width = 30 * u;
            foreach (string line in lines)
            {
                int w = font.StringWidth(line) + 25 * u;
                if (w > width)
                    width = w;
            }
            this.lifetime = lifetime;
        }

        // True once the lifetime has run out: the owner drops the bubble.
        public bool Tick()
        {
            if (lifetime > 0)
                lifetime--;
            if (lifetime == 0)
                return true;
            KeepOnScreen();
            return false;
        }

        // In the map areas with one of their view flags set, the bubble stays inside the screen.
        public void KeepOnScreen()
        {
            if (!(GameController.CurrentScreen is AreaBase) || !AreaFlagSet())
                return;
            if (y - height < 0)
                y = height + 10;
            if (x - 30 < 0)
                x = 32;
            if (x + 30 > GameController.ScreenWidth)
                x = GameController.ScreenWidth - 40;
        }

        public void Draw(DrawSurface surface)
        {
            int s = UiComponent.Unit;
            if (GameController.CurrentScreen != null && GameController.CurrentScreen == AreaBase.BubbleArea && AreaFlagSet())
                s = 1;
            bool warm = style == 1;
            DrawFrame(surface, s * x - width / 2, s * y - height, width, height, warm ? FillColor1 : FillColor0, warm ? BorderColor1 : BorderColor0, style);
            GameImage tail = TailImages[StyleIndex(style)];
            if (tail != null)
                surface.DrawImage(tail, s * x, s * y - 1, DrawSurface.HCenter | DrawSurface.Top);
            UiFontBase font = Font();
            int n = lines.Length;
            for (int i = 0; i < n; i++)
                font.DrawString(surface, lines[i], s * x, s * y + i * LineHeight - height / 2 - (n * LineHeight) / 2 - LineHeight / 4, TextAlign.Centre);
        }

        // The bubble's frame: four corner pieces, the fill between them and a one-pixel border
        // along the straight edges. Also used by the text tables.
        public static void DrawFrame(DrawSurface surface, int x, int y, int w, int h, int fill, int border, sbyte style)
        {
            int c = CornerSize;
            SpriteSheet corners = CornerSheets[StyleIndex(style)];
            if (corners != null)
            {
                corners.DrawFrame(0, x, y, 0, 0, surface);
                corners.DrawFrame(1, x + w - c, y, 0, 0, surface);
                corners.DrawFrame(3, x, y + h - c, 0, 0, surface);
                corners.DrawFrame(2, x + w - c, y + h - c, 0, 0, surface);
            }
            surface.SetColor(fill);
            surface.FillRect(x + c, y, w - 2 * c, c);
            surface.FillRect(x + c, y + h - c, w - 2 * c, c - 1);
            surface.FillRect(x, y + c, w, h - 2 * c);
            surface.SetColor(border);
            surface.FillRect(x + c, y, w - 2 * c, 1);
            surface.FillRect(x + c, y + h - 1, w - 2 * c, 1);
            surface.FillRect(x, y + c, 1, h - 2 * c);
            surface.FillRect(x + w - 1, y + c, 1, h - 2 * c);
        }

        static bool AreaFlagSet()
        {
            return AreaBase.CardTableMode || AreaBase.FullScaleA || AreaBase.FullScaleB;
        }

        // A style outside 0 and 1 uses style 0's pieces.
        static int StyleIndex(sbyte style)
        {
            return style == 1 ? 1 : 0;
        }

        static UiFontBase Font()
        {
            return GameController.Font16;
        }
    }
}
