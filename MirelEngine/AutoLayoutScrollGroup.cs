namespace MirelEngine
{
    // A group that may give its content more room than it has itself: measured, it asks for no
    // more than a small minimum along a scrolling axis (its content's own sizes are kept), and
    // placed narrower or lower than its content it lays the content out at full size and reports
    // that a scrollbar is needed. Arithmetic in double precision, stored as floats.
    internal sealed class AutoLayoutScrollGroup : AutoLayoutGroup
    {
        // The smallest size a scrolling axis asks for.
        const float kScrollingMinimum = 32;

        // A horizontal bar takes its fixed height plus its top margin, a vertical bar its fixed
        // width plus its left margin.
        public GUIStyle horizontalScrollbar = null;
        public GUIStyle verticalScrollbar = null;
        public float calcMinWidth;
        public float calcMaxWidth;
        public float calcMinHeight;
        public float calcMaxHeight;
        // The room given to the content.
        public float clientWidth;
        public float clientHeight;
        public bool allowHorizontalScroll = true;
        public bool allowVerticalScroll = true;
        public bool needsHorizontalScrollbar;
        // Set by the scroll view this group lays out, not by these passes.
        public bool needsVerticalScrollbar = false;

        float VerticalBarRoom()
        {
            return (float)((double)verticalScrollbar.fixedWidth + verticalScrollbar.margin.left);
        }

        float HorizontalBarRoom()
        {
            return (float)((double)horizontalScrollbar.fixedHeight + horizontalScrollbar.margin.top);
        }

        public override void MeasureWidth()
        {
            MeasureScrolling(kWidths, allowHorizontalScroll);
        }

        public override void MeasureHeight()
        {
            MeasureScrolling(kHeights, allowVerticalScroll);
        }

        // Along an axis that may scroll the group's own options do not bound the content: the
        // content's sizes are kept as the calculated ones, and the group asks for at most 32 (or
        // what its options said). A needed horizontal bar adds its room to the heights.
        void MeasureScrolling(Axis axis, bool scrolls)
        {
            float min0 = axis.Min(this), max0 = axis.Max(this);
            if (scrolls)
                axis.SetBounds(this, 0, 0);
            Measure(axis);
            float min = axis.Min(this), max = axis.Max(this);
            if (axis.horizontal)
            {
                calcMinWidth = min;
                calcMaxWidth = max;
            }
            else
            {
                calcMinHeight = min;
                calcMaxHeight = max;
                if (needsHorizontalScrollbar)
                {
                    float room = HorizontalBarRoom();
                    min = (float)((double)min + room);
                    max = (float)((double)max + room);
                }
            }
            if (scrolls)
            {
                if (min > kScrollingMinimum)
                    min = kScrollingMinimum;
                if (min0 != 0)
                    min = min0;
                if (max0 != 0)
                {
                    max = max0;
                    axis.SetStretch(this, 0);
                }
            }
            axis.SetBounds(this, min, max);
        }

        public override void PlaceHorizontally(float x, float width)
        {
            float client = width;
            if (needsVerticalScrollbar)
                client = (float)((double)client - VerticalBarRoom());
            if (allowHorizontalScroll && client < calcMinWidth)
            {
                needsHorizontalScrollbar = true;
                minWidth = calcMinWidth;
                maxWidth = calcMaxWidth;
                base.PlaceHorizontally(x, calcMinWidth);
                rect.width = width;
                clientWidth = calcMinWidth;
            }
            else
            {
                needsHorizontalScrollbar = false;
                if (allowHorizontalScroll)
                {
                    minWidth = calcMinWidth;
                    maxWidth = calcMaxWidth;
                }
                base.PlaceHorizontally(x, client);
                rect.width = width;
                clientWidth = client;
            }
        }

        public override void PlaceVertically(float y, float height)
        {
            float client = height;
            if (needsHorizontalScrollbar)
                client = (float)((double)client - HorizontalBarRoom());
            if (allowVerticalScroll && client < calcMinHeight)
            {
                if (!needsHorizontalScrollbar && !needsVerticalScrollbar)
                {
                    // A vertical bar narrows the content, which may then need more height.
                    clientWidth = (float)((double)rect.width - VerticalBarRoom());
                    if (clientWidth < calcMinWidth)
                        clientWidth = calcMinWidth;
                    float outerWidth = rect.width;
                    PlaceHorizontally(rect.x, clientWidth);
                    MeasureHeight();
                    rect.width = outerWidth;
                }
                float savedMin = minHeight, savedMax = maxHeight;
                minHeight = calcMinHeight;
                maxHeight = calcMaxHeight;
                base.PlaceVertically(y, calcMinHeight);
                minHeight = savedMin;
                maxHeight = savedMax;
                rect.height = height;
                clientHeight = calcMinHeight;
            }
            else
            {
                if (allowVerticalScroll)
                {
                    minHeight = calcMinHeight;
                    maxHeight = calcMaxHeight;
                }
                base.PlaceVertically(y, client);
                rect.height = height;
                clientHeight = client;
            }
        }
    }
}
