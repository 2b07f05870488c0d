using Game.Screens;
using Game.Net;
using Game.UI;

namespace Game.Foundation
{
    // The markers of the dialog panel's small markup. A text alternates text segments and picture
    // descriptions between picture markers; a picture description is "number,alignment,beside"
    // (alignment 17 right, 24 centred, other values left; beside not 0 places the picture beside
    // the previous one). In text a line-break marker ends a line and leaves half a line of space;
    // right after it "#RRGGBB" makes a separator line of that colour. A style span (StyleSpan ...
    // SpanEnd) draws in the emphasis font; a colour span (Colour, one digit, ... SpanEnd) gives its
    // text that colour number; a piece holding the Emphasis marker is wrapped by the emphasis font.
    // Anything else stays text.
    public static class DialogMarkup
    {
        public const string Picture = "~p";
        public const char FieldSeparator = ',';
        public const string LineBreak = "~n";
        public const string Emphasis = "~b";
        // One character: kept as the first character of the lines it styles.
        public const char StyleSpan = '^';
        public const string Colour = "~c";
        public const string SpanEnd = "~e";
        // The reply command's label.
        public const string ReplyLabel = "Reply";
        // Colour numbers of the colour spans (0xRRGGBB).
        public static readonly int[] Colours = { 0x000000, 0xC00000, 0x008000, 0x0000C0, 0x806000, 0x800080, 0x008080, 0x606060, 0xE06000, 0x3060A0 };
    }

    // An inline picture of the dialog panel, laid out by Open.
    public class PictureEntry
    {
        public int number;
        public int alignment;
        public int x, y, width, height;
    }

    // The overlay that shows a server-provided message: a scrolling panel of formatted text lines
    // and inline pictures with a title, a close box and, when the server asks for one, a reply
    // command that answers it (command -58). One shared instance, opened by the dispatcher.
    public class DialogPanel : OverlayPanel
    {
        public const int AlignRight = 17;
        public const int AlignCentre = 24;

        public ObjectList textLines = new ObjectList();
        public ObjectList pictures = new ObjectList();
        public ObjectTable pictureTable;
        public string title = "";
        public string text = "";
        public int left;
        public int margin;
        public int top;
        public int width, height;
        public int textX;
        public int cursorY;
        public int titleWidth;
        public sbyte replyByte = -1;
        public sbyte closing;

        public long frameCounter;
        public bool dragging;
        public int dragStart;
        public int dragDownY;
        public int velocity;
        // Pointer samples of the running drag, one every third frame: y and frame.
        int sampleY, sampleFrame;
        bool sampled;

        public static DialogPanel Instance;
        public static int LineHeight = 14;
        public static int MaxScroll;
        public static int TargetScroll;
        public static int ShownScroll;
        public static int SmoothAcc;
        public static int LastStep;

        public static DialogPanel GetInstance()
        {
            if (Instance == null)
                Instance = new DialogPanel();
            return Instance;
        }

        public DialogPanel()
        {
            LineHeight = GameController.Font4.LineHeight() + 10 * Unit;
            cursorY = 5;
            textX = 5;
            SizeFromScreen();
        }

        void SizeFromScreen()
        {
            width = GameController.ScreenWidth - 20;
            height = GameController.FullHeight - 20;
        }

        static int TitleHeight { get { return ListMenu.stripHeight; } }

        public void Relayout()
        {
            SizeFromScreen();
            Open(pictureTable, title, text, replyByte);
        }

        public override void OnRelayout() { }

        // ---- Layout ---------------------------------------------------------------------------

        public void Open(ObjectTable pictureTable, string title, string text, sbyte replyByte)
        {
            int u = Unit;
            this.pictureTable = pictureTable ?? new ObjectTable();
            this.title = title ?? "";
            this.text = text ?? "";
            this.replyByte = replyByte;
            LeftCommand = replyByte != -1 ? new SoftCommand(DialogMarkup.ReplyLabel, new DialogReplyAction(replyByte)) : null;
            titleWidth = System.Math.Max(GameController.Font11.StringWidth(this.title) + 80 * u, 80 * u);
            textLines.Clear();
            pictures.Clear();
            textX = 0;
            cursorY = -10;

            string[] segments = Split(this.text, DialogMarkup.Picture);
            for (int i = 0; i < segments.Length; i++)
            {
                if (i % 2 == 1 && AddPicture(segments[i]))
                    continue;
                AddText(i % 2 == 1 ? DialogMarkup.Picture + segments[i] : segments[i]);
            }

            margin = 9 * u;
            int widest = 0;
            for (int i = 0; i < textLines.Count(); i++)
                widest = System.Math.Max(widest, LineWidth((TextElement)textLines.Get(i)));
            if (widest + 100 * u < width)
            {
                width = widest + 100 * u;
                margin = 10;
            }
            if (cursorY + 2 * LineHeight + 10 < height - 30)
                height = cursorY + 2 * LineHeight + 30;
            if (GameController.ScreenWidth - 100 * u < width)
            {
                width = GameController.ScreenWidth;
                height = GameController.FullHeight;
            }
            width = System.Math.Min(System.Math.Max(width, 2 * titleWidth), GameController.ScreenWidth);

            MaxScroll = System.Math.Max(0, cursorY + TitleHeight + 2 * LayoutValueA + 2 * LineHeight - height);
            TargetScroll = 0;
            ShownScroll = 0;
            left = (GameController.ScreenWidth - width) / 2;
            top = (GameController.FullHeight - height) / 2;
        }

        // "number,alignment,beside"; false when the description is not one (it then stays text).
        bool AddPicture(string description)
        {
            string[] fields = description.Split(DialogMarkup.FieldSeparator);
            int number, alignment, beside;
            if (fields.Length != 3 || !int.TryParse(fields[0], out number) || !int.TryParse(fields[1], out alignment) ||
                !int.TryParse(fields[2], out beside))
                return false;
            GameImage image = pictureTable.Get("" + number) as GameImage;
            if (image == null)
                return true;
            PictureEntry entry = new PictureEntry();
            entry.number = number;
            entry.alignment = alignment;
            entry.width = image.width;
            entry.height = image.height;
            PictureEntry previous = pictures.Count() > 0 ? (PictureEntry)pictures.Get(pictures.Count() - 1) : null;
            if (beside != 0 && previous != null)
            {
                entry.x = previous.x + previous.width + 5 * Unit;
                entry.y = previous.y;
                previous.height = System.Math.Max(previous.height, entry.height);
                entry.height = previous.height;
            }
            else
            {
                entry.x = textX;
                entry.y = cursorY + LineHeight + 5;
            }
            pictures.Add(entry);
            cursorY = entry.y + entry.height - 10;
            return true;
        }

        void AddText(string segment)
        {
            string[] pieces = Split(segment, DialogMarkup.LineBreak);
            for (int i = 0; i < pieces.Length; i++)
            {
                string piece = pieces[i];
                if (i > 0)
                {
                    // The break ends the line before it: a line's advance less half a line.
                    cursorY += LineHeight - LineHeight / 2;
                    if (IsSeparator(piece))
                    {
                        cursorY += LineHeight;
                        AddLine(DialogMarkup.LineBreak + piece.Substring(1, 6), 0);
                        piece = piece.Substring(7);
                    }
                }
                AddRuns(piece);
            }
        }

        static bool IsSeparator(string piece)
        {
            if (piece.Length < 7 || piece[0] != '#')
                return false;
            for (int i = 1; i < 7; i++)
                if (!System.Uri.IsHexDigit(piece[i]))
                    return false;
            return true;
        }

        // Splits a line into style spans, colour spans and plain runs; each is wrapped on its own.
        void AddRuns(string piece)
        {
            int at = 0;
            while (at < piece.Length)
            {
                int style = piece.IndexOf(DialogMarkup.StyleSpan, at);
                int colour = ColourSpanAt(piece, at);
                int next = style < 0 ? colour : colour < 0 ? style : System.Math.Min(style, colour);
                if (next < 0)
                {
                    AddRun(piece.Substring(at), "", 0);
                    return;
                }
                if (next > at)
                    AddRun(piece.Substring(at, next - at), "", 0);
                if (next == style)
                {
                    int end = SpanEnd(piece, next + 1);
                    AddRun(piece.Substring(next + 1, end - next - 1), "" + DialogMarkup.StyleSpan, 0);
                    at = System.Math.Min(piece.Length, end + DialogMarkup.SpanEnd.Length);
                }
                else
                {
                    int start = next + DialogMarkup.Colour.Length + 1;
                    int end = SpanEnd(piece, start);
                    AddRun(piece.Substring(start, end - start), "", piece[start - 1] - '0');
                    at = System.Math.Min(piece.Length, end + DialogMarkup.SpanEnd.Length);
                }
            }
        }

        // The next colour marker followed by a digit, from at; -1 none.
        static int ColourSpanAt(string piece, int at)
        {
            for (int i = piece.IndexOf(DialogMarkup.Colour, at, System.StringComparison.Ordinal); i >= 0;
                 i = piece.IndexOf(DialogMarkup.Colour, i + 1, System.StringComparison.Ordinal))
            {
                int digit = i + DialogMarkup.Colour.Length;
                if (digit < piece.Length && piece[digit] >= '0' && piece[digit] <= '9')
                    return i;
            }
            return -1;
        }

        // Where the span ending after start ends: its end marker, else the end of the piece.
        static int SpanEnd(string piece, int start)
        {
            int end = piece.IndexOf(DialogMarkup.SpanEnd, start, System.StringComparison.Ordinal);
            return end < 0 ? piece.Length : end;
        }

        void AddRun(string run, string prefix, int colour)
        {
            bool emphasis = run.Contains(DialogMarkup.Emphasis);
            string shown = emphasis ? run.Replace(DialogMarkup.Emphasis, "") : run;
            if (shown.Trim().Length == 0)
                return;
            UiFont font = emphasis || prefix.Length > 0 ? GameController.Font4 : GameController.Font11;
            ObjectList lines = font.WrapText(shown, width - 200);
            for (int i = 0; i < lines.Count(); i++)
            {
                cursorY += LineHeight;
                AddLine(prefix + (string)lines.Get(i), colour);
            }
        }

        void AddLine(string line, int colour)
        {
            TextElement entry = new TextElement();
            entry.InitAt(textX, cursorY, line);
            entry.colour = colour;
            textLines.Add(entry);
        }

        static bool IsStyled(string line) { return line.Length > 0 && line[0] == DialogMarkup.StyleSpan; }

        static bool IsSeparatorLine(string line)
        {
            return line.StartsWith(DialogMarkup.LineBreak, System.StringComparison.Ordinal) && line.Length > 2;
        }

        static int LineWidth(TextElement line)
        {
            if (IsSeparatorLine(line.text))
                return 0;
            return IsStyled(line.text) ? GameController.Font4.StringWidth(line.text.Substring(1)) : GameController.Font11.StringWidth(line.text);
        }

        // The text split at each marker; n markers give n + 1 parts.
        static string[] Split(string text, string marker)
        {
            return text.Split(new string[] { marker }, System.StringSplitOptions.None);
        }

        // ---- Input ----------------------------------------------------------------------------

        int CloseBoxX { get { return GameController.CenterX + width / 2 - 30 * Unit; } }

        public override void ProcessInput()
        {
            int u = Unit;
            frameCounter++;
            // The last easing step is the pending correction: it fades by half each frame, so
            // once the view has come to rest it runs down to 0.
            LastStep /= 2;
            if (closing > 0)
            {
                closing--;
                if (closing == 0)
                {
                    CloseNow();
                    return;
                }
            }
            if (GameController.PointerPressed && GameController.HitTest(CloseBoxX, top, 30 * u, 30 * u))
            {
                closing = 5;
                GameController.PointerPressed = false;
            }
            Drag();
            ScrollByKeys();
            Ease();
            Coast();
            base.ProcessInput();
        }

        void CloseNow()
        {
            textLines.Clear();
            pictures.Clear();
            if (pictureTable != null)
                pictureTable.Clear();
            if (GameController.OverlayPanel == this)
                Hide();
            GameController.HideMessageBox();
            if (Instance == this)
                Instance = null;
        }

        void Drag()
        {
            if (GameController.PointerPressed && GameController.HitTest(left, top, width, height))
            {
                dragging = true;
                dragStart = ShownScroll;
                dragDownY = GameController.PointerY;
                sampled = false;
                velocity = 0;
            }
            if (!dragging)
                return;
            if (GameController.PointerHeld)
            {
                if (frameCounter % 3 == 0)
                {
                    sampleY = GameController.PointerY;
                    sampleFrame = (int)frameCounter;
                    sampled = true;
                }
                int moved = dragDownY - GameController.PointerY;
                int target = dragStart + moved;
                if (target < 0 || target > MaxScroll)
                    target = dragStart + moved / 2;
                TargetScroll = target;
                ShownScroll = target;
                return;
            }
            if (sampled)
            {
                int distance = sampleY - GameController.PointerY;
                int frames = (int)frameCounter - sampleFrame;
                if (System.Math.Abs(distance) > 40 && frames > 0 && frames <= 10 && TargetScroll > 0 && TargetScroll < MaxScroll)
                    velocity = distance / frames * 10;
            }
            sampled = false;
            dragging = false;
        }

        void ScrollByKeys()
        {
            int step = GameController.KeyHeld[2] ? -14 : GameController.KeyHeld[8] ? 14 : 0;
            if (step == 0)
                return;
            TargetScroll = Clamp(TargetScroll + step, 0, MaxScroll);
        }

        // The scroll view's integer easing: a quarter of the distance per frame through a 4-bit
        // fractional accumulator.
        void Ease()
        {
            if (ShownScroll != TargetScroll)
            {
                LastStep = (TargetScroll - ShownScroll) * 4;
                SmoothAcc += LastStep;
                ShownScroll += SmoothAcc >> 4;
                SmoothAcc &= 15;
            }
            if (ShownScroll < 0 && ShownScroll > -15)
                TargetScroll = 0;
            else if (ShownScroll > MaxScroll && ShownScroll < MaxScroll + 10)
                TargetScroll = MaxScroll;
        }

        void Coast()
        {
            if (velocity == 0)
            {
                if (!dragging)
                    TargetScroll = Clamp(TargetScroll, 0, MaxScroll);
                return;
            }
            int limit = (height - TitleHeight - 8 * Unit) / 2;
            if (ShownScroll < 0 || ShownScroll > MaxScroll)
            {
                velocity -= velocity / 4;
                ShownScroll += velocity / 20;
                // A glide further past an end (a negative velocity above the top) stops at once,
                // as the text box's does; the easing then brings the view back.
                if (velocity / 10 <= 1)
                    velocity = 0;
            }
            else
            {
                ShownScroll += velocity / 10;
                TargetScroll = ShownScroll;
            }
            if (ShownScroll < -limit || ShownScroll > MaxScroll + limit)
            {
                ShownScroll = ShownScroll < 0 ? -limit : MaxScroll + limit;
                TargetScroll = ShownScroll < 0 ? 0 : MaxScroll;
                velocity = 0;
                return;
            }
            velocity -= velocity / 10;
            if (velocity / 10 == 0)
                velocity = 0;
        }

        static int Clamp(int value, int low, int high)
        {
            return value < low ? low : value > high ? high : value;
        }

        // ---- Paint ----------------------------------------------------------------------------

        public override void Paint(DrawSurface surface)
        {
            int u = Unit;
            GameController.BeginFullScreenDraw(surface);
            GameController.Painter.DrawTitledFrame(surface, left, top, width, height);
            // Centred on the point.
            GameController.Font11.DrawString(surface, title, left + width / 2, top + 20 * u - GameController.Font11.LineHeight() / 2, TextAlign.Centre);
            DrawCloseBox(surface);

            surface.SetClip(left + 4, top + 40 * u, width - 8, height - 40 * u - 10);
            surface.Translate(left + margin, top + TitleHeight);
            surface.Translate(0, -ShownScroll);
            surface.SetColor(0);
            int visible = height - TitleHeight;
            for (int i = 0; i < textLines.Count(); i++)
            {
                TextElement line = (TextElement)textLines.Get(i);
                int y = line.y - ShownScroll;
                if (y < -LineHeight - 10 || y > visible + 10)
                    continue;
                if (IsSeparatorLine(line.text))
                {
                    int rgb;
                    if (int.TryParse(line.text.Substring(DialogMarkup.LineBreak.Length), System.Globalization.NumberStyles.HexNumber, null, out rgb))
                    {
                        surface.SetColor(rgb);
                        surface.FillRect(0, line.y, width - 2 * margin, 1);
                    }
                    continue;
                }
                bool styled = IsStyled(line.text);
                surface.SetColor(DialogMarkup.Colours[Clamp(line.colour, 0, DialogMarkup.Colours.Length - 1)]);
                (styled ? GameController.Font4 : GameController.Font11).DrawString(surface, styled ? line.text.Substring(1) : line.text, line.x, line.y, TextAlign.Left);
            }
            for (int i = 0; i < pictures.Count(); i++)
            {
                PictureEntry picture = (PictureEntry)pictures.Get(i);
                int y = picture.y - ShownScroll;
                if (y + picture.height < -10 || y > visible + 10)
                    continue;
                GameImage image = pictureTable.Get("" + picture.number) as GameImage;
                if (image == null)
                    continue;
                int x = picture.x, anchor = 0;
                if (picture.alignment == AlignCentre)
                {
                    x += (width - 30) / 2 + 4;
                    anchor = DrawSurface.HCenter;
                }
                else if (picture.alignment == AlignRight)
                {
                    x += width - 20;
                    anchor = DrawSurface.Right;
                }
                surface.DrawImage(image, x, picture.y, anchor);
            }
            base.Paint(surface);
        }

        // A cross in the square the close-box touch test uses.
        void DrawCloseBox(DrawSurface surface)
        {
            int u = Unit, size = 30 * u, inset = 9 * u;
            int x = CloseBoxX, y = top;
            surface.SetColor(0x000000);
            surface.DrawLine(x + inset, y + inset, x + size - inset, y + size - inset);
            surface.DrawLine(x + size - inset, y + inset, x + inset, y + size - inset);
        }
    }

    // The reply command of the dialog panel: answers the server with command -58 and its byte.
    public class DialogReplyAction : IUiAction
    {
        public readonly sbyte Value;

        public DialogReplyAction(sbyte value) { Value = value; }

        public void Run() { GameRequests.GetInstance().SendCmdM58(Value); }
    }
}
