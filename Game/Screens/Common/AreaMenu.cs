using Game.Foundation;
using Game.UI;

namespace Game.Screens
{
    // The compact list the table areas open over themselves in the overlay presentation: a framed
    // box of text rows near the bottom (or at the left, the right or the top) of the screen, at
    // most five rows high and scrolled by touch, from which the player picks one soft command.
    // It shares the touch and scroll model of the popup menu's slide-in panel but has its own
    // geometry and a simpler choice rule. The painters' LoadSharedImages makes a new one into
    // OverlayScreen.Panel each time the overlay presentation is prepared; while it is open the
    // area routes its input step, its per-frame step and its paint here. Integer arithmetic per
    // frame; main thread only.
    //
    // Sections: state, showing, commands and choosing, animation, touch, painting.
    public class AreaMenu : UiComponent
    {
        // At most this many rows are visible; the rest scroll.
        public const int VisibleRows = 5;
        // Frames a quick tap waits before its row is chosen.
        public const int TapFrames = 5;

        // ---- State ----------------------------------------------------------------------------

        public ObjectList items = new ObjectList();
        public bool open;
        public int selectedIndex;
        public int count;
        // 0 left, 1 right, 3 top, anything else centred at the bottom.
        public int placement;
        // The box: the visible list area.
        public int x, y, width, height;
        // Where the list is drawn: the screen height - rowHeight after a show, y after every
        // motion step.
        public int listTop;
        public int rowHeight;
        // The offset the finger sets, the displayed one eased toward it and the easing's
        // sixteenths; the largest offset, the visible height and the fling speed (tenths of a
        // pixel per frame).
        public int scroll, scrollPos, springAcc;
        public int maxScroll;
        public int viewport;
        public int velocity;
        public int pressScroll;
        public int samplePos;
        public long sampleTick = -1;
        public long ticks, pressTick;
        // Frames until a tapped row is chosen; 0 none.
        public int tapDelay;
        // A press on the box is being followed; a press happened while open.
        public bool tracking;
        public bool touchStarted;
        // The pointer moved, so the touch is not a tap; it also hides the selection highlight.
        public bool dragging;
        // A press landed on the box.
        public bool pressTaken;

        public bool IsOpen { get { return open; } }

        static int Scale { get { return UiComponent.Unit; } }
        static int Margin { get { return UiComponent.LayoutValueA; } }

        public AreaMenu()
        {
            LeftCommand = SoftCommand.CreateWithId(GameTexts.BackLabel, 1);
        }

        // ---- Showing --------------------------------------------------------------------------

        // Lays the box out for the entries and opens it; an empty (or missing) list changes
        // nothing.
        public void Show(ObjectList entries, int placement)
        {
            if (entries == null || entries.Count() == 0)
                return;
            dragging = true;
            rowHeight = ScreenBase.softBarSize;
            items = entries;
            count = entries.Count();
            height = 0;
            width = 0;
            UiFont font = GameController.Font11;
            for (int i = 0; i < count; i++)
            {
                SoftCommand entry = entries.Get(i) as SoftCommand;
                string label = entry != null ? entry.Label : null;
                int w = (font != null && label != null ? font.StringWidth(label) : 0) + 20;
                if (w > width)
                    width = w;
                height += rowHeight;
            }
            int screenWidth = GameController.ScreenWidth;
            if (width < screenWidth / 3)
                width = screenWidth / 3;
            if (width > screenWidth - 4)
                width = screenWidth - 4;
            height += 4;
            this.placement = placement;
            if (placement == 0)
                x = 5;
            else if (placement == 1)
                x = screenWidth - width - 2;
            else
                x = (screenWidth >> 1) - (width >> 1);
            if (count > VisibleRows)
                height = ScreenBase.softBarSize * VisibleRows + 4;
            listTop = GameController.ScreenHeight - rowHeight;
            y = GameController.ScreenHeight - height - 10;
            if (placement == 3)
            {
                if (Scale == 2)
                {
                    y = Margin + 5;
                    x = 6;
                }
                else
                {
                    y = Margin + 10;
                    x = 5;
                }
            }
            open = true;
            selectedIndex = 0;
            maxScroll = System.Math.Max(0, (count - VisibleRows) * rowHeight);
            scroll = scrollPos = 0;
            viewport = height;
        }

        // ---- Commands and choosing -------------------------------------------------------------

        // 0 chooses the selected row; 1 (the close key) closes without choosing.
        public override void OnCommand(int id)
        {
            if (id == 0)
                Choose();
            else if (id == 1)
                open = false;
        }

        // Closes and runs the selected entry: its action, else the current screen's menu item
        // with its id.
        public void Choose()
        {
            open = false;
            if (selectedIndex < 0 || selectedIndex >= items.Count())
                return;
            SoftCommand entry = items.Get(selectedIndex) as SoftCommand;
            if (entry == null)
                return;
            if (entry.Action != null)
                entry.Action.Run();
            else if (GameController.CurrentScreen != null)
                GameController.CurrentScreen.OnMenuItem(entry.Id);
        }

        // The row under the pointer is chosen when there is one.
        public void ChooseAtPointer()
        {
            int row = Div(scroll + GameController.PointerY - (listTop + GameController.TopOffset), rowHeight);
            if (row >= 0 && row < count)
            {
                selectedIndex = row;
                Choose();
            }
            dragging = true;
        }

        // Integer division truncating toward 0; -1 for a zero divisor (no row).
        static int Div(int a, int b)
        {
            return b == 0 ? -1 : a / b;
        }

        // ---- Animation ------------------------------------------------------------------------

        // The per-frame step: a waiting tap counts down here as well as in the input step.
        public void Animate()
        {
            CountDownTap();
            AnimateScroll();
            listTop = y;
        }

        void CountDownTap()
        {
            if (tapDelay <= 0)
                return;
            tapDelay--;
            if (tapDelay == 0)
                ChooseAtPointer();
        }

        // The fling and the easing toward the scroll target, as the popup menu's.
        void AnimateScroll()
        {
            ListScrolling.Step(ref velocity, ref scrollPos, ref scroll, ref springAcc, maxScroll, viewport);
        }

        // ---- Touch ----------------------------------------------------------------------------

        // The touch logic, the soft keys (the close key), then the waiting tap's countdown.
        public void HandleInput()
        {
            HandleTouch();
            IUiPainter painter = GameController.Painter;
            if (painter != null)
                painter.HandleSoftKeys(LeftCommand, MiddleCommand, RightCommand);
            CountDownTap();
        }

        // The area's input step reaches the menu through this slot as well.
        public override void ProcessInput()
        {
            HandleInput();
        }

        void HandleTouch()
        {
            ticks++;
            int s = Scale;
            int boxX = x - 2, boxY = listTop - 7 + GameController.TopOffset, boxW = width + 4, boxH = height + 15;
            if (GameController.PointerPressed)
            {
                touchStarted = true;
                if (InBox(GameController.PressX, GameController.PressY, boxX, boxY, boxW, boxH))
                {
                    pressTaken = true;
                    GameController.PointerPressed = false;
                    pressScroll = scrollPos;
                    pressTick = ticks;
                    tracking = true;
                }
            }
            if (tracking)
            {
                int delta = GameController.PressY - GameController.PointerY;
                long dt = ticks - pressTick;
                if (GameController.PointerHeld)
                {
                    if (GameController.FrameCounter % 3 == 0)
                    {
                        samplePos = GameController.PointerY;
                        sampleTick = ticks;
                    }
                    velocity = 0;
                    if (System.Math.Abs(delta) < 20 * s)
                    {
                        int row = Div(scroll + GameController.PointerY - (listTop + 1 + GameController.TopOffset), rowHeight);
                        if (row >= 0 && row < count)
                            selectedIndex = row;
                    }
                    if (System.Math.Abs(delta) >= 20 * s)
                        dragging = true;
                    else if (dt > 3 && dt < 8)
                        dragging = false;
                    int target = pressScroll + delta;
                    scroll = target < 0 || target > maxScroll ? pressScroll + delta / 3 : target;
                    scrollPos = scroll;
                }
                if (GameController.PointerReleased && InBox(GameController.PointerX, GameController.PointerY, boxX, boxY, boxW, boxH))
                {
                    int dist = samplePos - GameController.PointerY;
                    long dt2 = ticks - sampleTick;
                    if (System.Math.Abs(dist) > 40 && dt2 < 10 && dt2 > 0 && scroll > 0 && scroll < maxScroll)
                        velocity = (int)(dist / dt2 * 10);
                    sampleTick = -1;
                    if (System.Math.Abs(delta) < 20 * s)
                    {
                        if (ticks - pressTick <= 4)
                        {
                            dragging = false;
                            tapDelay = TapFrames;
                        }
                        else if (!dragging)
                            ChooseAtPointer();
                    }
                    // The touch ends with the release it took: a release reported again
                    // afterwards (the input step may see one release twice) is not a touch
                    // outside, which would close the menu under a waiting tap.
                    tracking = false;
                    touchStarted = false;
                    GameController.PointerReleased = false;
                }
            }
            if (GameController.PointerReleased && touchStarted)
            {
                touchStarted = false;
                if (!tracking)
                    open = false;
                tracking = false;
                GameController.PointerReleased = false;
            }
        }

        // Edges inclusive.
        static bool InBox(int px, int py, int x, int y, int w, int h)
        {
            return x <= px && px <= x + w && y <= py && py <= y + h;
        }

        // ---- Painting -------------------------------------------------------------------------

        // The list (when it has rows), then the soft-key bar with the close key.
        public override void Paint(DrawSurface g)
        {
            if (count != 0)
            {
                g.Translate(-g.GetTranslateX(), -g.GetTranslateY());
                PaintList(g);
            }
            GameController.BeginScreenDraw(g);
            IUiPainter painter = GameController.Painter;
            if (painter != null)
            {
                painter.DrawBottomBar(g);
                painter.DrawSoftKeys(g, LeftCommand, MiddleCommand, RightCommand);
            }
        }

        void PaintList(DrawSurface g)
        {
            GameController.BeginScreenDraw(g);
            IUiPainter painter = GameController.Painter;
            if (painter != null)
                painter.DrawPopupBox(g, x - 2, listTop - 7, width + 4, height + 15);
            g.SetClip(x, listTop, width, height);
            g.Translate(x + 3, listTop + 1);
            g.Translate(0, -scrollPos);
            int baseline = (rowHeight - UiComponent.FontHeight0) / 2;
            UiFont font = GameController.Font11;
            for (int i = 0; i < count; i++)
            {
                g.SetColor(0x000000);
                if (!dragging && i == selectedIndex)
                {
                    g.SetColor(0x008991);
                    g.FillRect(0, i * rowHeight, width - 6, rowHeight);
                }
                SoftCommand entry = items.Get(i) as SoftCommand;
                if (font != null && entry != null && entry.Label != null)
                    font.DrawString(g, entry.Label, 5, i * rowHeight + baseline, TextAlign.Left);
            }
            g.Translate(0, scrollPos);
        }
    }
}
