using Game.Foundation;
using Game.Screens;
using MirelEngine;

namespace Game.UI
{
    // The one strip menu of the game's screens: a row of item cells across the top of a menu
    // box with a widened selected cell carrying the caption, a close corner, up to two soft
    // buttons, dragging with inertia and a spring back to the ends. A screen opens the shared
    // instance with its items, calls HandleTouch and UpdateScroll once a frame while it shows it
    // and paints it through the current painter; HandleTouch answers which cell was tapped
    // (relative to the selected one) and the screen decides what that means. Sizes are screen
    // pixels of the display scale s (UiComponent.Unit). The scroll offsets, the strip height,
    // the colours and the owner are class-wide and outlive each use. Main thread only.
    public class ListMenu
    {
        // The game's six strip colours (0xRRGGBB); entries 0 to 2 are the frame colours the
        // painters and the strip's own frame use. Installed by the painters' class
        // initialisation.
        public static readonly int[] InitialFrameColours = { 0x0DAAB2, 0x7ADED4, 0x005A5F, 0x9CCFC4, 0x004145, 0x008991 };
        public static int[] frameColours;
        // The strip's small marks (9 x 6 frames at both scales) and its strip pieces (30 x 30 at
        // scale 2, 8 x 14 at scale 1).
        public static SpriteSheet MarkSheet;
        public static SpriteSheet StripSheet;
        // [state][direction]: state 0 normal, 1 pressed; direction 0 up, 1 down, 2 left, 3 right.
        public static GameImage[][] arrowImages;

        // Ends a label cut to 8 characters: a fixed text of the menu's own, not a catalogue
        // entry (the catalogue's texts of the UI are the tile labels, captions and names the
        // other widgets show).
        public const string CutSuffix = "..";

        // Null until GetInstance.
        public static ListMenu Instance;
        // Cell height: twice Font0's line height (a signed byte, so that line stays below 64).
        public static sbyte stripHeight;
        // The scroll offset the strip moves to, and the one it is drawn and hit-tested at.
        public static float targetOffset;
        public static float currentOffset;
        // The spring back's fractional carry (0..15) and its last step (4 x remaining distance).
        public static float easeAccumulator;
        public static float easeStep;
        // The largest scroll offset; 0 when everything fits.
        public static float maxOffset;
        // The context of the current use: Open clears it, the screens set and compare it.
        public static object owner;

        // Highlight kind per item (0 none) and animation counter per item (the painter advances
        // it on every draw), both of length count.
        public int[] values;
        public int[] tags;
        public string caption;
        // As given to Open, each longer than 8 characters cut to 8 plus CutSuffix.
        public string[] labels;
        public int height;
        public int width;
        public int x, y;
        public int count;
        public int captionWidth;
        public int itemWidth;
        public int selected;
        public int visibleCount;
        // -1 hidden, 0 shown, 5 pressed: A at the top right, B inside the selected cell.
        public sbyte softAState;
        public sbyte softBState;
        // Cells shifted right by 29 x s (the painter's leading close mark).
        public bool leadingInset;
        // Passed through to the painter only.
        public bool extraFlag;
        // A press began on that soft button and has not been released or slid off.
        public bool softAPressed, softBPressed;
        public float dragAnchor;
        // The offset moves by velocity / 15 a frame.
        public float velocity;
        public float sampleX;
        public bool dragging;
        // Frame number of the last velocity sample; -1 when none.
        public long sampleFrame;
        public int lastX;
        // Counts HandleTouch calls.
        public long frameCounter;

        public ListMenu()
        {
            itemWidth = 30;
            stripHeight = (sbyte)(2 * UiComponent.FontHeight0);
        }

        public static ListMenu GetInstance()
        {
            if (Instance == null)
                Instance = new ListMenu();
            return Instance;
        }

        static int Scale { get { return UiComponent.Unit; } }

        int Inset { get { return leadingInset ? 29 * Scale : 0; } }

        // Where the selected cell starts at scroll offset 0.
        int SelectedStart { get { return x + Inset + selected * itemWidth; } }

        // The room the selected cell must stay inside: the box less the close corner and itself.
        int VisibleRoom { get { return width - 30 * Scale - captionWidth; } }

        // ---- Opening and contents -----------------------------------------------------------

        public void Open(string caption, int width, int height, int count, sbyte softAState, string[] items)
        {
            int s = Scale;
            owner = null;
            extraFlag = false;
            leadingInset = false;
            softBState = -1;
            itemWidth = 60 * s;
            stripHeight = (sbyte)(2 * UiComponent.FontHeight0);
            this.width = width;
            this.height = height;
            this.count = count;
            labels = null;
            if (items != null)
            {
                labels = new string[items.Length];
                for (int i = 0; i < items.Length; i++)
                    labels[i] = CutLabel(items[i]);
            }
            SetCaption(caption);
            CenterOnScreen();
            selected = 0;
            values = new int[count];
            tags = new int[count];
            visibleCount = (width - captionWidth) / itemWidth;
            this.softAState = softAState;
            maxOffset = 0;
            if (items != null)
            {
                maxOffset = (items.Length + 1) * itemWidth - (width - 30 * s);
                if (maxOffset < 0)
                    maxOffset = 0;
                if (currentOffset > maxOffset)
                    currentOffset = targetOffset = maxOffset;
            }
            else
            {
                currentOffset = targetOffset = 0;
            }
        }

        // First 8 characters, trimmed, and the suffix, for a label longer than 8 (a null item
        // stays null: the painter draws nothing for it).
        static string CutLabel(string item)
        {
            if (item == null || item.Length <= 8)
                return item;
            return item.Substring(0, 8).Trim() + CutSuffix;
        }

        int CaptionMargin(int margin2, int extra2, int margin1, int extra1)
        {
            bool softB = softBState != -1;
            if (Scale == 2)
                return margin2 + (softB ? extra2 : 0);
            return margin1 + (softB ? extra1 : 0);
        }

        // Cut to 20 characters (no suffix); the selected cell's width follows the caption, also
        // when that makes it narrower. A null text changes nothing.
        public void SetCaption(string text)
        {
            if (text == null)
                return;
            caption = text.Length > 20 ? text.Substring(0, 20) : text;
            captionWidth = GameController.Font0.MeasureString(caption) + CaptionMargin(120, 40, 60, 30);
        }

        // The caption whole; the selected cell only grows, and is at least 60 wide.
        public void SetTitleAndSelection(string text, int index)
        {
            if (values != null && index < values.Length)
                values[index] = 0;
            caption = text;
            int w = GameController.Font0.MeasureString(text) + CaptionMargin(120, 40, 50, 20);
            if (w > captionWidth)
                captionWidth = w;
            if (captionWidth < 60)
                captionWidth = 60;
            selected = index;
        }

        // Centred on the screen, 10 pixels higher while the on-screen keyboard is up.
        public void CenterOnScreen()
        {
            int k = iPhoneKeyboard.visible ? 10 : 0;
            x = GameController.CenterX - width / 2;
            y = (GameController.ScreenHeight - k) / 2 - height / 2;
        }

        public void SetItemCount(int count)
        {
            values = new int[count];
            tags = new int[count];
            this.count = count;
        }

        // The selected item keeps its value and tag. An index beyond the items is the runtime's
        // index error (nothing changed: the value is stored first and fails first).
        public void SetItemValue(int value, int index)
        {
            if (index == selected)
                return;
            values[index] = value;
            tags[index] = ScreenMath.Random(20);
        }

        // Selects the item and moves the target so that its cell is in view; the drawn offset
        // follows through UpdateScroll. An index beyond the items is refused with the runtime's
        // index error before anything changes (the arrays hold one entry per item).
        public void ScrollTo(int index)
        {
            if ((uint)index >= (uint)count)
                throw new System.IndexOutOfRangeException("ListMenu.ScrollTo: item " + index + " of " + count);
            selected = index;
            int start = SelectedStart;
            if (start - currentOffset <= 0)
                targetOffset = start;
            else if (start - targetOffset >= VisibleRoom)
                targetOffset = start - VisibleRoom;
        }

        // ---- Per frame ------------------------------------------------------------------------

        // Inertia with a bounce off the ends where the selected cell would leave the view, then
        // the spring back to 0 .. maxOffset, then the easing: a quarter of the remaining
        // distance a frame in 4-bit fixed point, carrying the fraction.
        public void UpdateScroll()
        {
            if (velocity != 0)
            {
                int start = SelectedStart;
                if (start - currentOffset <= 0)
                {
                    targetOffset = currentOffset = start;
                    Bounce();
                }
                else if (start - targetOffset >= VisibleRoom)
                {
                    targetOffset = currentOffset = start - VisibleRoom;
                    Bounce();
                }
                currentOffset += velocity / 15;
                targetOffset = currentOffset;
                velocity -= velocity / 20;
            }
            if (velocity == 0)
            {
                if (currentOffset < 0)
                    targetOffset = 0;
                else if (currentOffset > maxOffset)
                    targetOffset = maxOffset;
            }
            if (currentOffset != targetOffset)
            {
                easeStep = (int)(targetOffset - currentOffset) * 4;
                easeAccumulator += easeStep;
                currentOffset += (int)easeAccumulator >> 4;
                easeAccumulator = (int)easeAccumulator & 15;
            }
        }

        void Bounce()
        {
            if (velocity < 0)
                velocity = (int)(-velocity / 20);
            else
                velocity = -velocity / 20;
        }

        // One frame of pointer handling: a press on the strip starts a drag, on the close corner
        // asks the current screen to close, on a shown soft button arms it; the drag follows the
        // finger; a release runs an armed soft button, or for a tap answers the tapped cell k as
        // k - selected (consuming the release), or starts inertia after a flick. Answers 0
        // otherwise.
        public int HandleTouch()
        {
            int s = Scale;
            int corner = 30 * s;
            frameCounter++;
            if (GameController.PointerPressed)
            {
                if (GameController.HitTestIfPressed(x, y, width, stripHeight))
                {
                    lastX = GameController.PressX;
                    GameController.PointerPressed = false;
                    dragAnchor = currentOffset;
                    dragging = true;
                    velocity = 0;
                }
                if (GameController.HitTestIfPressed(x, y, corner, corner))
                {
                    GameController.PointerPressed = false;
                    if (GameController.CurrentScreen != null)
                        GameController.CurrentScreen.OnCloseButton();
                }
                else
                {
                    if (softAState != -1 && HitSoftA())
                    {
                        softAPressed = true;
                        GameController.PointerPressed = false;
                        softAState = 5;
                    }
                    if (softBState != -1 && HitSoftB())
                    {
                        softBPressed = true;
                        softBState = 5;
                        GameController.PointerPressed = false;
                    }
                }
            }
            if (!dragging)
                return 0;
            int delta = lastX - GameController.PointerX;
            lastX = GameController.PointerX;
            if (GameController.PointerHeld)
                FollowDrag(delta);
            if (GameController.PointerReleased)
            {
                if (softAPressed)
                {
                    softAPressed = false;
                    // The top-right button is the menu's back button: the screen's back operation.
                    if (GameController.CurrentScreen != null)
                        GameController.CurrentScreen.Hook();
                    GameController.PointerReleased = false;
                    softAState = 0;
                }
                else if (softBPressed)
                {
                    softBPressed = false;
                    OptionDialog.GetInstance().RunAction();
                    GameController.PointerReleased = false;
                    softBState = 0;
                }
                else
                {
                    int tapped;
                    if (IsTap(s) && TappedCell(out tapped))
                    {
                        // The tap also ends the drag: the host reports a release once for each
                        // GUI event of its frame, and one reported again after this update must
                        // not tap a second time.
                        GameController.PointerReleased = false;
                        dragging = false;
                        return tapped - selected;
                    }
                }
                if (maxOffset > 0)
                {
                    float dx = sampleX - GameController.PointerX;
                    long dt = frameCounter - sampleFrame;
                    if (System.Math.Abs((int)dx) > 40 && dt < 20 && 0 < targetOffset && targetOffset < maxOffset)
                        velocity = dx / dt * 10;
                    sampleFrame = -1;
                }
                dragging = false;
            }
            return 0;
        }

        bool HitSoftA()
        {
            int corner = 30 * Scale;
            return GameController.HitTestIfPressed(x + width - corner, y, corner, corner);
        }

        bool HitSoftB()
        {
            int corner = 30 * Scale;
            return GameController.HitTestIfPressed((int)(SelectedStart + captionWidth - 43 * Scale - currentOffset), y + 3, corner, corner);
        }

        // While held: a finger that slid off an armed soft button disarms it; the strip follows
        // one to one inside the ends, at half the distance from the press beyond them, and
        // never so far that the selected cell leaves the view. Nothing moves when all fits.
        void FollowDrag(int delta)
        {
            if (softAPressed && !HitSoftA())
            {
                softAPressed = false;
                softAState = 0;
            }
            if (softBPressed && !HitSoftB())
            {
                softBPressed = false;
                softBState = 0;
            }
            if (maxOffset <= 0)
                return;
            if (frameCounter % 2 == 0)
            {
                sampleX = GameController.PointerX;
                sampleFrame = frameCounter;
            }
            velocity = 0;
            dragAnchor = targetOffset;
            if (0 < targetOffset && targetOffset < maxOffset)
            {
                targetOffset = dragAnchor + delta;
                dragAnchor = targetOffset;
            }
            else
            {
                targetOffset = dragAnchor + (GameController.PressX - GameController.PointerX) / 2;
            }
            int start = SelectedStart;
            if (start - targetOffset < 0)
                targetOffset = start;
            else if (start - targetOffset > VisibleRoom)
                targetOffset = start - VisibleRoom;
            currentOffset = targetOffset;
        }

        static bool IsTap(int s)
        {
            return System.Math.Abs(GameController.PointerX - GameController.PressX) <= 10 * s
                && System.Math.Abs(GameController.PointerY - GameController.PressY) <= 10 * s;
        }

        // The cells left of the selection from the nearest, then those right of it.
        bool TappedCell(out int tapped)
        {
            int left = x + Inset + 3;
            for (int k = selected - 1; k >= 0; k--)
            {
                if (GameController.HitTest((int)(left + k * itemWidth - currentOffset), y + 3, itemWidth, stripHeight))
                {
                    tapped = k;
                    return true;
                }
            }
            int shift = captionWidth - itemWidth - 15 * Scale;
            for (int k = selected + 1; k < count; k++)
            {
                if (GameController.HitTest((int)(left + k * itemWidth + shift - currentOffset), y + 3, itemWidth, stripHeight))
                {
                    tapped = k;
                    return true;
                }
            }
            tapped = -1;
            return false;
        }

        // ---- Drawing --------------------------------------------------------------------------

        // Through the current painter with every field it needs, then back to the screen clip.
        public void Paint(DrawSurface surface)
        {
            GameController.Painter.DrawListMenu(surface, x, y, height, width, selected, itemWidth, captionWidth, stripHeight, count,
                                                visibleCount, tags, values, caption, softAState, softBState, leadingInset, extraFlag,
                                                labels, currentOffset);
            GameController.BeginScreenDraw(surface);
        }

        // A box in frame colour 0 outlined in frame colour 2, then a light and a dark inner line.
        public static void DrawFrame(DrawSurface surface, int x, int y, int w, int h)
        {
            FillRect(x, y, w, h, frameColours[0], surface);
            surface.SetColor(frameColours[2]);
            surface.DrawRect(x, y, w, h);
            surface.SetColor(0xBDFAA8);
            surface.DrawRect(x + 1, y + 1, w - 2, h - 2);
            surface.SetColor(0x579147);
            surface.DrawRect(x + 2, y + 2, w - 4, h - 4);
        }

        public static void FillRect(int x, int y, int w, int h, int colour, DrawSurface surface)
        {
            surface.SetColor(colour);
            surface.FillRect(x, y, w, h);
        }
    }
}
