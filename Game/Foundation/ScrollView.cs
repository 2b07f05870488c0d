using System;
using Game.Screens;
using Game.UI;

namespace Game.Foundation
{
    // Touch scrolling and selection over a grid of equal cells shown in a window of the screen:
    // a drag moves the content (at half speed past either end), a flick keeps it gliding with
    // friction, the shown position eases toward the target a quarter of the way per frame with
    // a carry of sixteenths, a short tap selects and confirms a cell, and the optional page snap
    // turns a sideways swipe into a page turn. The controller owns the one instance
    // (GameController.ScrollView), runs HandleInput and Animate every frame while it is active
    // and the screens draw their content shifted by the shown values. It reports to the current
    // screen through SetScrollOffset (the cell under the finger, confirmed or not) and
    // SetDragging. The scroll positions are class-wide: one scroll view is active at a time.
    // Main thread only.
    public class ScrollView
    {
        // Frames of a touch during which the selection follows the finger.
        public const int FollowFrames = 20;
        // A touch of at most this many frames is a quick tap, confirmed TapDelayFrames later.
        public const int QuickTapFrames = 4;
        public const int TapDelayFrames = 5;
        // A flick glides only when it covered more than this many pixels since a sample younger
        // than FlickMaxAge frames.
        public const int FlickMinDistance = 40;
        public const int FlickMaxAge = 20;

        public int smoothAccY;
        public int lastStepY;
        public int maxScrollY;
        public int reserved;
        public int contentHeight;
        public int contentWidth;
        public int viewHeight;
        // Also the page width of the page snap.
        public int viewWidth;
        public int columns;
        public int rows;
        public int cellWidth;
        public int cellHeight;
        public int originX;
        // The given y plus GameController.TopOffset.
        public int originY;
        // The screen's own value.
        public int tag;
        public int smoothAccX;
        public int lastStepX;
        public int maxScrollX;
        // Row times columns + column.
        public int selected;
        public bool active;
        public bool pageSnap;
        public long pressFrame;
        // Counted by HandleInput since Init.
        public long frame;
        public float dragStartY, dragStartX;
        public float velocityY, velocityX;
        public float sampleY, sampleX;
        public float tapDelay;
        public float startScrollX;
        public bool pressed;
        // Cleared at the end of each input step; kept for the screens.
        public bool stepFlag;
        public bool selectionMoved;
        public bool wasGliding;
        public long sampleFrameY = -1, sampleFrameX = -1;
        public int lastPointerX, lastPointerY;

        public static float shownScrollY, targetScrollY, shownScrollX, targetScrollX;

        public void Init(int x, int y, int cellWidth, int cellHeight, int contentWidth, int contentHeight, int viewWidth, int viewHeight, int tag)
        {
            this.cellWidth = cellWidth;
            this.cellHeight = cellHeight;
            this.contentWidth = contentWidth;
            this.contentHeight = contentHeight;
            this.viewWidth = viewWidth;
            this.viewHeight = viewHeight;
            this.tag = tag;
            originX = x;
            originY = y + GameController.TopOffset;
            // A screen that gives no cell size gets no cells, never a division by zero.
            columns = cellWidth > 0 ? contentWidth / cellWidth : 0;
            rows = cellHeight > 0 ? contentHeight / cellHeight : 0;
            maxScrollX = Math.Max(0, contentWidth - viewWidth);
            maxScrollY = Math.Max(0, contentHeight - viewHeight);
            shownScrollY = targetScrollY = shownScrollX = targetScrollX = 0;
            smoothAccX = smoothAccY = lastStepX = lastStepY = 0;
            velocityX = velocityY = 0;
            tapDelay = 0;
            selected = 0;
            active = true;
            pageSnap = false;
            pressed = false;
            selectionMoved = false;
            wasGliding = false;
            sampleFrameX = sampleFrameY = -1;
            frame = 0;
            pressFrame = 0;
        }

        public void Deactivate()
        {
            active = false;
        }

        public void SetValue(int index)
        {
            selected = index;
            ScrollToSelection();
        }

        // Centres the selected cell in the window; the first row (or one past the last) and the
        // first column are shown at once, other places are eased to by Animate.
        public void ScrollToSelection()
        {
            if (GameController.PointerHeld)
                return;
            int perRow = Math.Max(1, columns);
            int row = selected / perRow;
            int column = selected % perRow;
            targetScrollY = Clamp(row * cellHeight + cellHeight / 2 - viewHeight / 2, maxScrollY);
            if (row == 0 || row >= rows)
                shownScrollY = targetScrollY;
            targetScrollX = Clamp(column * cellWidth + cellWidth / 2 - viewWidth / 2, maxScrollX);
            if (column == 0)
                shownScrollX = targetScrollX;
        }

        static float Clamp(int value, int max)
        {
            return value < 0 ? 0 : value > max ? max : value;
        }

        static bool InputBlocked()
        {
            return (GameController.PopupMenu != null && GameController.PopupMenu.IsOpen) || GameController.ActiveDialog != null;
        }

        static bool TextListIsCurrent()
        {
            return TextListScreen.Instance != null && GameController.CurrentScreen == TextListScreen.Instance;
        }

        static void Select(int index, bool confirmed)
        {
            if (GameController.CurrentScreen != null)
                GameController.CurrentScreen.SetScrollOffset(index, confirmed);
        }

        static void Dragging(bool dragging)
        {
            if (GameController.CurrentScreen != null)
                GameController.CurrentScreen.SetDragging(dragging);
        }

        // ---- Input step --------------------------------------------------------------------------

        public void HandleInput()
        {
            frame++;
            if (InputBlocked())
                return;
            if (tapDelay > 0)
            {
                tapDelay -= 1;
                if (tapDelay <= 0 && !TextListIsCurrent())
                    Select(selected, true);
                return;
            }
            if (GameController.PointerPressed && GameController.HitTestIfPressed(originX, originY, contentWidth, viewHeight))
            {
                lastPointerX = GameController.PressX;
                lastPointerY = GameController.PressY;
                GameController.PointerPressed = false;
                pressFrame = frame;
                dragStartY = shownScrollY;
                dragStartX = startScrollX = shownScrollX;
                pressed = true;
                wasGliding = velocityX != 0 || velocityY != 0;
                velocityX = velocityY = 0;
            }
            if (!pressed)
            {
                stepFlag = false;
                return;
            }
            int dy = lastPointerY - GameController.PointerY;
            int dx = lastPointerX - GameController.PointerX;
            lastPointerX = GameController.PointerX;
            lastPointerY = GameController.PointerY;
            long held = frame - pressFrame;
            if (GameController.PointerHeld)
                FollowTouch(dx, dy, held);
            if (GameController.PointerReleased)
                Release(held);
            stepFlag = false;
        }

        void FollowTouch(int dx, int dy, long held)
        {
            int s = UiComponent.Unit;
            if (frame % 2 == 0)
            {
                sampleY = GameController.PointerY;
                sampleX = GameController.PointerX;
                sampleFrameY = sampleFrameX = frame;
            }
            velocityX = velocityY = 0;
            targetScrollY = DragStep(dragStartY, dy, maxScrollY);
            dragStartY = targetScrollY;
            targetScrollX = DragStep(dragStartX, dx, maxScrollX);
            dragStartX = targetScrollX;
            shownScrollY = targetScrollY;
            shownScrollX = targetScrollX;
            if (held < FollowFrames)
            {
                int row = cellHeight > 0 ? (int)((targetScrollY + GameController.PointerY - originY) / cellHeight) : 0;
                int column = cellWidth > 0 ? (int)((targetScrollX + GameController.PointerX - originX) / cellWidth) : 0;
                int last = rows * columns - 1;
                int index = row * columns + column;
                selected = index > last ? last : index;
                if (selected < 0)
                    selected = 0;
                selectionMoved = true;
                Select(selected, false);
            }
            if (Math.Abs(GameController.PointerY - GameController.PressY) >= 10 * s)
                Dragging(true);
            else if (Math.Abs(GameController.PointerX - GameController.PressX) >= 10 * s)
                Dragging(true);
            else if (held >= 4 && held <= 7 && !wasGliding)
            {
                selectionMoved = false;
                Dragging(false);
            }
        }

        // The drag moves the target by the finger's step, by half of it at or past either end.
        static float DragStep(float start, int delta, int max)
        {
            float target = start + delta;
            if (target <= 0 || target >= max)
                target = start + delta / 2;
            return target;
        }

        void Release(long held)
        {
            int s = UiComponent.Unit;
            wasGliding = false;
            pressed = false;
            float flickY = Flick(sampleY - GameController.PointerY, sampleFrameY, targetScrollY, maxScrollY);
            if (flickY != 0)
                velocityY = flickY;
            float flickX = Flick(sampleX - GameController.PointerX, sampleFrameX, targetScrollX, maxScrollX);
            if (flickX != 0)
                velocityX = flickX;
            if (pageSnap)
                SnapPage(GameController.PressX - GameController.PointerX, s);
            sampleFrameX = sampleFrameY = -1;
            if (Math.Abs(GameController.PointerX - GameController.PressX) < 10 * s && Math.Abs(GameController.PointerY - GameController.PressY) < 10 * s)
            {
                if (held <= QuickTapFrames)
                {
                    tapDelay = TapDelayFrames;
                    Dragging(false);
                }
                else if (!selectionMoved)
                {
                    Select(selected, true);
                    if (!TextListIsCurrent())
                        Dragging(true);
                }
                selectionMoved = false;
                GameController.Painter.TickerOperation18();
            }
        }

        // The glide speed of a flick, 0 when it does not glide: long enough, from a recent sample,
        // and released while the target lies strictly inside the range.
        float Flick(float distance, long sampleFrame, float target, int max)
        {
            long age = frame - sampleFrame;
            if (sampleFrame < 0 || age <= 0 || age >= FlickMaxAge || Math.Abs(distance) <= FlickMinDistance)
                return 0;
            if (target <= 0 || target >= max)
                return 0;
            return distance / age * 10;
        }

        // A swipe beyond 20 units turns to the next or previous page when it covered more than a
        // third of a page, else it settles back on the page it started from.
        void SnapPage(int distance, int s)
        {
            int page = viewWidth;
            if (page <= 0)
                return;
            int whole = (int)(shownScrollX / page);
            if (distance > 20 * s)
            {
                targetScrollX = (page / 3 < distance ? whole + 1 : whole) * page;
                velocityX = 0;
            }
            else if (distance < -20 * s)
            {
                targetScrollX = (page / 3 < -distance ? whole : whole + 1) * page;
                velocityX = 0;
            }
        }

        // ---- Glide and easing --------------------------------------------------------------------

        public void Animate()
        {
            if (InputBlocked())
                return;
            AnimateAxis(ref shownScrollY, ref targetScrollY, ref velocityY, ref smoothAccY, ref lastStepY, maxScrollY);
            AnimateAxis(ref shownScrollX, ref targetScrollX, ref velocityX, ref smoothAccX, ref lastStepX, maxScrollX);
        }

        static void AnimateAxis(ref float shown, ref float target, ref float velocity, ref int accumulator, ref int lastStep, int max)
        {
            if (velocity == 0)
            {
                if (shown < 0)
                    target = 0;
                if (shown > max)
                    target = max;
            }
            else
            {
                if (shown < 0 || shown > max)
                {
                    velocity = velocity < -500 ? -500 : velocity > 500 ? 500 : velocity;
                    velocity -= velocity / 5;
                    if (Math.Abs(velocity / 10) <= 10)
                        velocity = 0;
                }
                shown += velocity / 15;
                target = shown;
                velocity -= velocity / 20;
            }
            if (shown != target)
            {
                // Quarter pixels in, sixteenths carried: a quarter of the distance per frame.
                int step = ((int)(target - shown)) << 2;
                lastStep = step;
                accumulator += step;
                shown += accumulator >> 4;
                accumulator &= 15;
            }
        }
    }
}
