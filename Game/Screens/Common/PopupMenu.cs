using Game.Foundation;
using Game.UI;
using MirelEngine;

namespace Game.Screens
{
    // The one shared menu screens open over themselves to offer a list of soft commands, in two
    // presentations: the popup strip (ShowAt), a sideways-scrolled strip of icons above or below
    // a point of the map with the selected item's label over it, and the slide-in panel
    // (ShowSlidePanel), a full-height list of text rows that slides in from the left edge and out
    // again once the player has chosen or touched outside it. The controller makes the one
    // instance (GameController.PopupMenu); while it is open the controller runs its input step
    // and animation instead of the screen's, paints it after the screen and lets no key through.
    // Choosing an entry runs it as a soft command: its action, else its listener, else the
    // current screen's OnMenuItem. All motion is integer arithmetic per frame. Main thread only.
    //
    // Sections: state, showing, commands and choosing, animation, touch, painting.
    public partial class PopupMenu : UiComponent
    {
        // The highlight picture of the slide-in panel's selection bar, in the resource set's
        // folder.
        public const string HighlightImageName = "Ui/MenuHighlight";
        // Ends a row text shortened to its first 20 characters.
        public const string Ellipsis = "...";
        public const string SelectText = "Select";
        // A row text longer than this (and wide) is shortened.
        public const int LabelLimit = 20;

        // ---- State ----------------------------------------------------------------------------

        // The value ShowSlidePanelWithValue stores for the owner panel; 0 after every show.
        public static int panelValue;

        public ObjectList items = new ObjectList();
        // The row texts of the slide-in panel, possibly shortened.
        public ObjectList labels;
        public GameImage highlightImage;
        // Run when the menu is closed by Close or by command 1; null after every show.
        public IUiAction closeAction;
        // The second argument of ShowSlidePanel; kept, not used by the menu.
        public int tag;
        // The menu is shown: the controller routes input and paint to it.
        public bool open;
        // True for the popup strip, false for the slide-in panel.
        public bool popupMode;
        // The pointer moved, so the touch is not a tap; it also hides the selection highlight.
        public bool dragging;
        // A press landed on the menu.
        public bool pressTaken;
        public int count;
        public int selectedIndex;
        // The menu rectangle, screen pixels.
        public int x, y, width, height;
        public int listTop;
        public int rowHeight;
        public int itemWidth;
        // The offset the finger sets, the displayed one eased toward it and the easing's
        // sixteenths.
        public int scroll, scrollPos, springAcc;
        public int maxScroll;
        // Width (strip) or height (panel) of the visible area.
        public int viewport;
        // Fling speed in tenths of a pixel per frame.
        public int velocity;
        // Horizontal offset of the slide-in panel and the offset it moves to.
        public int slideX, slideTarget;
        // Vertical offset of the whole menu, halved every frame.
        public int dropOffset;
        public long ticks;
        public long pressTick, sampleTick = -1;
        // Pointer coordinates along the scroll axis: the last one, the last fling sample's.
        public int lastPos, samplePos;
        public int pressScroll;
        public bool tracking;
        public bool touchStarted;
        public bool closing;
        public bool chooseAfterClose;
        public bool flingStopped;
        // Frames until a tapped entry is chosen; 0 none.
        public int tapDelay;
        public int marqueeStep = 1, marqueeOffset;

        // The foundation's names of the two flags.
        public byte OpenFlag { get { return open ? (byte)1 : (byte)0; } set { open = value != 0; } }
        public byte SlidingFlag { get { return popupMode ? (byte)1 : (byte)0; } set { popupMode = value != 0; } }
        public bool IsOpen { get { return open; } }
        public bool IsSliding { get { return popupMode; } }

        static int Scale { get { return UiComponent.Unit; } }
        static int Margin { get { return UiComponent.LayoutValueA; } }

        public PopupMenu()
        {
            labels = new ObjectList();
            marqueeStep = 1;
            if (GameController.ResourceSet == 0)
                LeftCommand = SoftCommand.CreateWithId(SelectText, 0);
            // Without the picture (a level without the game's resources) the bar is 0 wide.
            string name = GameTexts.GetAssetPrefix() + HighlightImageName;
            if (Resources.Load(name, typeof(TextAsset)) != null)
                highlightImage = GameImage.Load(name);
        }

        int HighlightWidth { get { return highlightImage != null ? highlightImage.GetWidth() : 0; } }

        // ---- Showing --------------------------------------------------------------------------

        // The popup strip of icon items; y is not used, the strip's place is computed.
        public void ShowAt(ObjectList entries, int centreX, int y, int itemWidth, int itemHeight)
        {
            if (entries == null || entries.Count() == 0)
                return;
            int m = Margin, s = Scale;
            dragging = true;
            count = entries.Count();
            dropOffset = GameController.ScreenHeight;
            popupMode = true;
            open = true;
            width = System.Math.Min(count * itemWidth + 2 * m + 2, GameController.ScreenWidth);
            x = System.Math.Max(0, centreX - width / 2);
            height = itemHeight + m / 2;
            this.y = GameController.FullHeight - height - 2 * m - GameController.BottomBarHeight;
            // The ring menu keeps no anchored item to place the strip by (nothing in the game
            // gives it one), so over the map the strip stands above the player, scaled by the
            // map zoom on the farm screen.
            GameCharacter player = GameSettings.Player;
            if (player != null)
            {
                ScreenBase current = GameController.CurrentScreen;
                float f = current != null && current == FarmScreen.instance ? UiComponent.Zoom : 1f;
                this.y = (int)(player.y * s * f - MapCamera.GetInstance().y - height - 2 * m);
                if (UiComponent.Zoom == 2.0f)
                    this.y -= 20;
                this.y = System.Math.Max(this.y, m + 10 + UiComponent.FontHeight3);
            }
            listTop = this.y;
            rowHeight = itemHeight;
            this.itemWidth = itemWidth;
            items = entries;
            if (selectedIndex < 0 || selectedIndex >= count)
                selectedIndex = 0;
            maxScroll = System.Math.Max(0, count * itemWidth - (width - 2 * m - 4));
            viewport = width;
            closeAction = null;
            tag = 0;
            panelValue = 0;
            slideTarget = 0;
            GameController.SidePanelEdge = 0;
            DropPendingChoice();
        }

        // The slide-in panel of text rows.
        public void ShowSlidePanel(ObjectList entries, int tag)
        {
            if (entries == null || entries.Count() == 0)
                return;
            int s = Scale;
            dragging = true;
            panelValue = 0;
            dropOffset = GameController.ScreenHeight;
            items = entries;
            count = entries.Count();
            labels.Clear();
            height = GameController.FullHeight;
            listTop = y = x = 0;
            width = s == 1 ? 170 : 352;
            slideX = -width;
            slideTarget = 0;
            rowHeight = 40 * s;
            GameController.SidePanelEdge = width + slideX;
            for (int i = 0; i < count; i++)
                labels.Add(RowText(((SoftCommand)entries.Get(i)).Label));
            this.tag = tag;
            LeftCommand = null;
            open = true;
            popupMode = false;
            selectedIndex = 0;
            maxScroll = System.Math.Max(0, count * rowHeight - (height - 16 * s));
            scroll = scrollPos = 0;
            closeAction = null;
            viewport = height;
            DropPendingChoice();
        }

        // A new show starts with no choice of the previous list pending: a tapped entry's delay
        // or a choosing slide-out that a close (the message box's, a relayout's) cut short would
        // otherwise run on the new list, at its slide-in's end or at the old pointer.
        void DropPendingChoice()
        {
            tapDelay = 0;
            closing = false;
            chooseAfterClose = false;
        }

        public void ShowSlidePanelWithValue(ObjectList entries, int tag, int value)
        {
            ShowSlidePanel(entries, tag);
            panelValue = value;
        }

        // The foundation's name of the slide-in panel (the server's choice menu opens it).
        public void Open(ObjectList commands, int start, short[] numbers)
        {
            ShowSlidePanel(commands, start);
        }

        // The row text: unchanged unless longer than 20 characters and at least three quarters
        // of the panel wide in font 2.
        string RowText(string label)
        {
            if (label == null || label.Length <= LabelLimit)
                return label;
            UiFont font = GameController.Font2;
            int wide = font != null ? font.StringWidth(label) : 0;
            if (wide < 3 * (width / 4))
                return label;
            return label.Substring(0, LabelLimit) + Ellipsis;
        }

        // ---- Commands and choosing -------------------------------------------------------------

        // 0 chooses the selected entry; 1 closes at once.
        public override void OnCommand(int id)
        {
            if (id == 0)
                Choose();
            else if (id == 1)
            {
                popupMode = false;
                open = false;
                if (closeAction != null)
                    closeAction.Run();
            }
        }

        public void Choose()
        {
            GameController.SidePanelEdge = 0;
            slideTarget = 0;
            slideX = 0;
            if (selectedIndex < 0 || selectedIndex >= items.Count())
                return;
            SoftCommand entry = (SoftCommand)items.Get(selectedIndex);
            if (entry.Action != null)
                entry.Action.Run();
            else if (entry.Listener != null)
                entry.Listener.OnListenerCommand(entry.Id, entry.Id2);
            else if (GameController.CurrentScreen != null)
                GameController.CurrentScreen.OnMenuItem(entry.Id);
        }

        public void ChooseAtPointer()
        {
            int index = popupMode
                ? Div(scroll + GameController.PointerX - x, itemWidth)
                : Div(scroll + GameController.PointerY - (listTop + GameController.TopOffset), rowHeight);
            dragging = true;
            if (index < 0 || index >= count)
                return;
            selectedIndex = index;
            if (!popupMode)
            {
                slideTarget = -width;
                closing = true;
                chooseAfterClose = true;
            }
            else
            {
                chooseAfterClose = false;
                popupMode = false;
                open = false;
                Choose();
            }
        }

        // Closes at once unless a press is being followed; the message box calls it before it
        // opens.
        public void Close()
        {
            touchStarted = false;
            if (tracking)
                return;
            popupMode = false;
            open = false;
            if (closeAction != null)
                closeAction.Run();
            GameController.SidePanelEdge = 0;
            slideX = 0;
            slideTarget = 0;
        }

        // Integer division truncating toward 0, with 0 for a zero divisor.
        static int Div(int a, int b)
        {
            return b == 0 ? -1 : a / b;
        }

        // ---- Animation ------------------------------------------------------------------------

        public void Animate()
        {
            if (tapDelay > 0)
            {
                tapDelay--;
                if (tapDelay == 0)
                    ChooseAtPointer();
            }
            if (dropOffset != 0)
            {
                dropOffset += (-dropOffset) >> 1;
                if (dropOffset == -1)
                    dropOffset = 0;
            }
            if (!popupMode && slideX != slideTarget)
            {
                slideX += (slideTarget - slideX) / 3;
                GameController.SidePanelEdge = width + slideX;
                if (closing && (slideTarget - slideX) / 3 == 0)
                {
                    tracking = false;
                    closing = false;
                    touchStarted = false;
                    open = false;
                    if (chooseAfterClose)
                    {
                        chooseAfterClose = false;
                        Choose();
                    }
                    GameController.SidePanelEdge = 0;
                }
            }
            if (slideX == -1)
                slideX = 0;
            AnimateScroll();
            listTop = y;
        }

        void AnimateScroll()
        {
            ListScrolling.Step(ref velocity, ref scrollPos, ref scroll, ref springAcc, maxScroll, viewport);
        }

        // ---- Touch ----------------------------------------------------------------------------

        // The touch logic, then the base input step (the soft keys with the select command).
        public override void ProcessInput()
        {
            HandleTouch();
            if (GameController.Painter != null)
                base.ProcessInput();
        }

        void HandleTouch()
        {
            ticks++;
            int s = Scale;
            bool resting = !popupMode && slideX == slideTarget;
            int pointerAlong = popupMode ? GameController.PointerX : GameController.PointerY;
            int pressAlong = popupMode ? GameController.PressX : GameController.PressY;
            if (GameController.PointerPressed)
            {
                lastPos = pressAlong;
                marqueeStep = 1;
                marqueeOffset = 0;
                touchStarted = true;
                flingStopped = false;
                bool inside = resting
                    ? HitPress(x + 4 * s, y + 4 * s, width - 8 * s, height - 8 * s)
                    : HitPress(x - 2, listTop - 7 + GameController.TopOffset, width + 4, height + 15);
                if (inside)
                {
                    if (velocity != 0)
                        flingStopped = true;
                    pressTaken = true;
                    GameController.PointerPressed = false;
                    pressScroll = scroll;
                    pressTick = ticks;
                    tracking = true;
                }
            }
            int delta = 0;
            if (tracking)
            {
                delta = lastPos - pointerAlong;
                lastPos = pointerAlong;
                long dt = ticks - pressTick;
                if (GameController.PointerHeld)
                {
                    if (!resting || ticks % 2 == 0)
                    {
                        samplePos = pointerAlong;
                        sampleTick = ticks;
                    }
                    velocity = 0;
                    if (System.Math.Abs(delta) < 10 * s)
                    {
                        int index = RowUnderPointer(resting);
                        if (index >= 0 && index < count)
                            selectedIndex = index;
                    }
                    bool moved = resting
                        ? System.Math.Abs(GameController.PressY - GameController.PointerY) >= 10 * s
                        : System.Math.Abs(GameController.PressX - GameController.PointerX) >= 10 * s
                          || System.Math.Abs(GameController.PressY - GameController.PointerY) >= 10 * s;
                    if (moved)
                        dragging = true;
                    else if (dt > 3 && dt < 8 && !flingStopped)
                        dragging = false;
                    bool over = resting ? scroll < 0 || scroll > maxScroll : scrollPos < 0 || scrollPos >= maxScroll;
                    scroll = pressScroll + delta + (over ? delta / 2 : 0);
                    pressScroll = scroll;
                    scrollPos = scroll;
                }
            }
            if (!GameController.PointerReleased)
                return;
            bool releaseInside = resting
                ? GameController.HitTest(x + 4 * s, y + 4 * s, width - 8 * s + 12 * s, height - 8 * s)
                : GameController.HitTest(x - 2, listTop - 7 + GameController.TopOffset, width + 4, height + 15);
            if (tracking && releaseInside)
            {
                bool stoppedFling = flingStopped;
                flingStopped = false;
                int dist = samplePos - pointerAlong;
                long dt2 = ticks - sampleTick;
                if (System.Math.Abs(dist) > 40 && dt2 < 10 && scroll > 0 && scroll < maxScroll && dt2 > 0)
                    velocity = (int)(dist / dt2 * 10);
                sampleTick = -1;
                bool still = resting
                    ? System.Math.Abs(GameController.PressY - GameController.PointerY) < 10 * s
                    : System.Math.Abs(delta) < 10 * s;
                if (still && !stoppedFling)
                {
                    if (ticks - pressTick <= 4)
                    {
                        dragging = false;
                        tapDelay = 5;
                    }
                    else if (!dragging)
                        ChooseAtPointer();
                }
                tracking = false;
                GameController.PointerReleased = false;
            }
            else if (touchStarted)
            {
                flingStopped = false;
                touchStarted = false;
                if (resting)
                {
                    if (!tracking && !closing)
                    {
                        slideTarget = -width;
                        closing = true;
                    }
                }
                else
                    Close();
                GameController.PointerReleased = false;
            }
        }

        static bool HitPress(int x, int y, int w, int h)
        {
            return x <= GameController.PressX && GameController.PressX <= x + w && y <= GameController.PressY && GameController.PressY <= y + h;
        }

        int RowUnderPointer(bool resting)
        {
            if (popupMode)
                return Div(scroll + GameController.PointerX - (x + Margin / 4), itemWidth);
            if (resting)
                return Div(scroll + GameController.PointerY - (y + 8 * Scale), rowHeight);
            return Div(scroll + GameController.PointerY - listTop, rowHeight);
        }

        // ---- Painting -------------------------------------------------------------------------

        public override void Paint(DrawSurface g)
        {
            g.Translate(0, dropOffset);
            if (popupMode)
                PaintStrip(g);
            else
                PaintPanel(g);
            g.Translate(0, -dropOffset);
            if (GameController.Painter != null)
                base.Paint(g);
        }

        void PaintPanel(DrawSurface g)
        {
            int s = Scale;
            GameController.BeginFullScreenDraw(g);
            g.Translate(-g.GetTranslateX(), -g.GetTranslateY());
            g.SetClip(x, y, width + 2, GameController.FullHeight);
            g.Translate(slideX, 0);
            g.SetColor(0x424542);
            g.FillRect(0, 0, width, height);
            g.SetColor(0x000000);
            g.FillRect(width, 0, 2, height);
            g.SetClip(x + 5, y, width - 10, GameController.FullHeight);
            g.Translate(0, -scrollPos);
            UiFont font = GameController.Font11;
            UiFont measure = GameController.Font2;
            int line = UiComponent.FontHeight0;
            for (int i = 0; i < count; i++)
            {
                int textY = i * rowHeight + rowHeight / 2 - line / 2;
                if (i == selectedIndex && !dragging)
                {
                    g.SetColor(0x0A9B9B);
                    int barWidth = HighlightWidth;
                    g.FillRect(width / 2 - barWidth / 2, i * rowHeight, barWidth, rowHeight);
                    string label = ((SoftCommand)items.Get(i)).Label ?? "";
                    int labelWidth = measure != null ? measure.StringWidth(label) : 0;
                    int textX = 15 * s;
                    if (labelWidth >= width - 30 * s)
                    {
                        marqueeOffset += marqueeStep;
                        if (System.Math.Abs(marqueeOffset) > labelWidth - (width - 45 * s))
                            marqueeStep = -marqueeStep;
                        textX = 15 * s - marqueeOffset;
                    }
                    if (font != null)
                        font.DrawString(g, label, textX, textY, TextAlign.Left);
                }
                else if (font != null)
                    font.DrawString(g, (string)labels.Get(i) ?? "", 15 * s, textY, TextAlign.Left);
            }
            g.Translate(0, scrollPos);
            g.Translate(-slideX, 0);
        }

        void PaintStrip(DrawSurface g)
        {
            int s = Scale, m = Margin;
            GameController.SidePanelEdge = 0;
            GameController.BeginFullScreenDraw(g);
            // What lies below is darkened, except under the ring menu.
            if (!(GameController.CurrentScreen is RadialMenuScreen))
            {
                MessageBox.DrawDimOverlay(g);
                GameController.BeginFullScreenDraw(g);
            }
            IUiPainter painter = GameController.Painter;
            if (painter != null)
                painter.DrawPanel(g, x, y, width, height, 1, -1, 1, 0);
            int baseX = g.GetTranslateX(), baseY = g.GetTranslateY();
            g.Translate(x + m + 1, y);
            g.SetClip(0, 0, width - 2 * m - 2, height + 10);
            g.Translate(-scrollPos, 0);
            int first = itemWidth > 0 ? System.Math.Max(0, scrollPos / itemWidth) : 0;
            int last = itemWidth > 0 ? System.Math.Min(count, first + width / itemWidth + 2) : count;
            if (!dragging)
                ListMenu.DrawFrame(g, selectedIndex * itemWidth + 4 * s, height / 2 - rowHeight / 2 + 4 * s, itemWidth - 8 * s, rowHeight + 4 * s - 8 * s);
            for (int i = first; i < last; i++)
                ((SoftCommand)items.Get(i)).DrawIcon(g, i * itemWidth + itemWidth / 2, rowHeight / 2 + 4 * s);
            if (selectedIndex >= 0 && selectedIndex < count)
            {
                string label = ((SoftCommand)items.Get(selectedIndex)).Label ?? "";
                int centre = selectedIndex * itemWidth + itemWidth / 2;
                if (count * itemWidth + 2 * m + 10 > GameController.ScreenWidth)
                {
                    int half = GameController.Font1.StringWidth(label) / 2;
                    int low = scrollPos + half, high = scrollPos + GameController.ScreenWidth - 15 - half;
                    centre = System.Math.Max(low, System.Math.Min(centre, high));
                }
                g.SetClip(scrollPos - 50 * s, -100, scrollPos + GameController.ScreenWidth + 100 * s, height + 200);
                GameController.Font6.DrawString(g, label, centre, -UiComponent.FontHeight5 - 3 * s, TextAlign.Centre);
            }
            g.Translate(baseX - g.GetTranslateX(), baseY - g.GetTranslateY());
            GameController.BeginScreenDraw(g);
        }
    }
}
