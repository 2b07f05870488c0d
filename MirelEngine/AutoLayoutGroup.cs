using System.Collections.Generic;
using System.Text;

namespace MirelEngine
{
    // An entry that stacks a list of entries top to bottom (vertical) or side by side. Its
    // measuring passes combine the children's bounds, collapsing neighbouring margins, and its
    // placing passes hand each child its rect. Sums are taken in double precision and stored as
    // floats.
    internal class AutoLayoutGroup : AutoLayoutEntry
    {
        public List<AutoLayoutEntry> entries = new List<AutoLayoutEntry>();
        // The group's own margin (a group's style only gives it its initial values).
        RectOffset m_Margin = new RectOffset();
        public bool isVertical = true;
        // When set the placing passes start at 0 instead of the given position.
        public bool resetCoords = false;
        // Gap between consecutive children along the stacking axis.
        public float spacing;
        public bool sameSize = true;
        public bool isWindow = false;
        // The window whose content the group is; -1 for an OnGUI owner.
        public int windowID = -1;
        // Reset after a free group is laid out.
        public int cursor;
        // Sums of the children's stretch weights, from the measuring passes.
        protected int m_StretchableCountX = 100;
        protected int m_StretchableCountY = 100;
        // Set by height options (read by the width pass) and by width options (read by the
        // height pass).
        protected bool m_UserSpecifiedHeight;
        protected bool m_UserSpecifiedWidth;
        // The children's combined sizes, from the measuring passes.
        protected float m_ChildMinWidth = 100;
        protected float m_ChildMaxWidth = 100;
        protected float m_ChildMinHeight = 100;
        protected float m_ChildMaxHeight = 100;

        public AutoLayoutGroup()
            : base(0, 0, 0, 0, GUIStyle.none)
        {
        }

        public override RectOffset margin
        {
            get { return m_Margin; }
        }

        public override void TakeStyleSizes(GUIStyle style)
        {
            base.TakeStyleSizes(style);
            RectOffset styleMargin = style.margin;
            m_Margin.left = styleMargin.left;
            m_Margin.right = styleMargin.right;
            m_Margin.top = styleMargin.top;
            m_Margin.bottom = styleMargin.bottom;
        }

        public override void TakeOptions(AutoLayoutOption[] options)
        {
            if (options == null)
                return;
            base.TakeOptions(options);
            foreach (AutoLayoutOption option in options)
            {
                switch (option.type)
                {
                    case AutoLayoutOption.Type.fixedWidth:
                    case AutoLayoutOption.Type.minWidth:
                    case AutoLayoutOption.Type.maxWidth:
                        m_UserSpecifiedWidth = true;
                        break;
                    case AutoLayoutOption.Type.fixedHeight:
                    case AutoLayoutOption.Type.minHeight:
                    case AutoLayoutOption.Type.maxHeight:
                        m_UserSpecifiedHeight = true;
                        break;
                    case AutoLayoutOption.Type.spacing:
                        spacing = (int)option.value;
                        break;
                }
            }
        }

        public void RewindCursor()
        {
            cursor = 0;
        }

        // The axis-neutral view of an entry's bounds and margins and of a style's sizes that one
        // measuring or placing routine serves both axes with: "start" is left or top, "end"
        // right or bottom.
        protected struct Axis
        {
            public bool horizontal;

            public float Min(AutoLayoutEntry e) { return horizontal ? e.minWidth : e.minHeight; }
            public float Max(AutoLayoutEntry e) { return horizontal ? e.maxWidth : e.maxHeight; }
            public int Stretch(AutoLayoutEntry e) { return horizontal ? e.stretchWidth : e.stretchHeight; }
            public int Start(RectOffset m) { return horizontal ? m.left : m.top; }
            public int End(RectOffset m) { return horizontal ? m.right : m.bottom; }
            public int Sum(RectOffset m) { return horizontal ? m.horizontal : m.vertical; }
            public float Fixed(GUIStyle s) { return horizontal ? s.fixedWidth : s.fixedHeight; }
            public bool Stretches(GUIStyle s) { return horizontal ? s.stretchWidth : s.stretchHeight; }

            public void SetBounds(AutoLayoutEntry e, float min, float max)
            {
                if (horizontal)
                {
                    e.minWidth = min;
                    e.maxWidth = max;
                }
                else
                {
                    e.minHeight = min;
                    e.maxHeight = max;
                }
            }

            public void SetStretch(AutoLayoutEntry e, int weight)
            {
                if (horizontal)
                    e.stretchWidth = weight;
                else
                    e.stretchHeight = weight;
            }

            public void SetStartEnd(RectOffset m, int start, int end)
            {
                if (horizontal)
                {
                    m.left = start;
                    m.right = end;
                }
                else
                {
                    m.top = start;
                    m.bottom = end;
                }
            }

            public void Measure(AutoLayoutEntry e)
            {
                if (horizontal)
                    e.MeasureWidth();
                else
                    e.MeasureHeight();
            }

            public void Place(AutoLayoutEntry e, float position, float size)
            {
                if (horizontal)
                    e.PlaceHorizontally(position, size);
                else
                    e.PlaceVertically(position, size);
            }
        }

        protected static readonly Axis kWidths = new Axis { horizontal = true };
        protected static readonly Axis kHeights = new Axis { horizontal = false };

        // Along the axis the children stack on, they add up (with collapsed margins between
        // them); across it the largest child counts.
        bool StacksAlong(Axis axis)
        {
            return isVertical != axis.horizontal;
        }

        public override void MeasureWidth()
        {
            Measure(kWidths);
        }

        public override void MeasureHeight()
        {
            Measure(kHeights);
        }

        // The group's bounds and stretch weight along the axis from its children, paddings and
        // style. With the empty style and no option on the other axis, the collapsed outer
        // margins become the group's own margin instead of paddings.
        protected void Measure(Axis axis)
        {
            GUIStyle s = style;
            RectOffset padding = s.padding;
            if (entries.Count == 0)
            {
                float sum = axis.Sum(padding);
                axis.SetBounds(this, sum, sum);
                return;
            }
            float childMin, childMax;
            int stretchable, startMargin, endMargin;
            MeasureChildren(axis, out childMin, out childMax, out stretchable, out startMargin, out endMargin);
            if (axis.horizontal)
            {
                m_ChildMinWidth = childMin;
                m_ChildMaxWidth = childMax;
                m_StretchableCountX = stretchable;
            }
            else
            {
                m_ChildMinHeight = childMin;
                m_ChildMaxHeight = childMax;
                m_StretchableCountY = stretchable;
            }

            float startPadding, endPadding;
            bool otherAxisOption = axis.horizontal ? m_UserSpecifiedHeight : m_UserSpecifiedWidth;
            if ((object)s != (object)GUIStyle.none || otherAxisOption)
            {
                startPadding = Mathf.Max(axis.Start(padding), startMargin);
                endPadding = Mathf.Max(axis.End(padding), endMargin);
            }
            else
            {
                axis.SetStartEnd(m_Margin, startMargin, endMargin);
                startPadding = endPadding = 0;
            }
            float min = Mathf.Max(axis.Min(this), (float)((double)childMin + startPadding + endPadding));
            float max = axis.Max(this);
            int stretch = axis.Stretch(this);
            if (max == 0)
            {
                stretch += stretchable + (axis.Stretches(s) ? 1 : 0);
                max = (float)((double)childMax + startPadding + endPadding);
            }
            else
            {
                stretch = 0;
            }
            max = Mathf.Max(max, min);
            float fixedSize = axis.Fixed(s);
            if (fixedSize != 0)
            {
                min = max = fixedSize;
                stretch = 0;
            }
            axis.SetBounds(this, min, max);
            axis.SetStretch(this, stretch);
        }

        // Measures every child along the axis and combines them: the children's minimum and
        // maximum, their summed stretch weights and the margins that collapse at the two ends.
        void MeasureChildren(Axis axis, out float childMin, out float childMax, out int stretchable, out int startMargin, out int endMargin)
        {
            double sumMin = 0, sumMax = 0;
            stretchable = 0;
            startMargin = endMargin = 0;
            bool first = true;
            if (StacksAlong(axis))
            {
                int last = 0;
                foreach (AutoLayoutEntry e in entries)
                {
                    axis.Measure(e);
                    RectOffset m = e.margin;
                    if (!e.isSpacer)
                    {
                        int gap;
                        if (first)
                        {
                            gap = 0;
                            first = false;
                        }
                        else
                        {
                            int start = axis.Start(m);
                            gap = last > start ? last : start;
                        }
                        sumMin = (float)(sumMin + axis.Min(e) + spacing + gap);
                        sumMax = (float)(sumMax + axis.Max(e) + spacing + gap);
                        last = axis.End(m);
                    }
                    else
                    {
                        sumMin = (float)(sumMin + axis.Min(e));
                        sumMax = (float)(sumMax + axis.Max(e));
                    }
                    stretchable += axis.Stretch(e);
                }
                childMin = (float)(sumMin - spacing);
                childMax = (float)(sumMax - spacing);
                startMargin = axis.Start(entries[0].margin);
                endMargin = last;
                return;
            }

            // Across the stacking axis the largest child counts: widths with the children's
            // margins (the smallest are taken off again), heights without.
            bool withMargins = axis.horizontal;
            float largestMin = 0, largestMax = 0;
            foreach (AutoLayoutEntry e in entries)
            {
                axis.Measure(e);
                RectOffset m = e.margin;
                if (!e.isSpacer)
                {
                    int start = axis.Start(m), end = axis.End(m);
                    if (first)
                    {
                        startMargin = start;
                        endMargin = end;
                        first = false;
                    }
                    else
                    {
                        startMargin = Mathf.Min(start, startMargin);
                        endMargin = Mathf.Min(end, endMargin);
                    }
                    int around = withMargins ? axis.Sum(m) : 0;
                    largestMin = Mathf.Max((float)((double)axis.Min(e) + around), largestMin);
                    largestMax = Mathf.Max((float)((double)axis.Max(e) + around), largestMax);
                }
                stretchable += axis.Stretch(e);
            }
            if (withMargins)
            {
                childMin = (float)((double)largestMin - startMargin - endMargin);
                childMax = (float)((double)largestMax - startMargin - endMargin);
            }
            else
            {
                childMin = largestMin;
                childMax = largestMax;
            }
        }

        public override void PlaceHorizontally(float x, float width)
        {
            base.PlaceHorizontally(x, width);
            if (resetCoords)
                x = 0;
            PlaceChildren(kWidths, x, width, m_ChildMinWidth, m_ChildMaxWidth, m_StretchableCountX);
        }

        public override void PlaceVertically(float y, float height)
        {
            base.PlaceVertically(y, height);
            if (entries.Count == 0)
                return;
            if (resetCoords)
                y = 0;
            PlaceChildren(kHeights, y, height, m_ChildMinHeight, m_ChildMaxHeight, m_StretchableCountY);
        }

        void PlaceChildren(Axis axis, float position, float size, float childMin, float childMax, int stretchable)
        {
            GUIStyle s = style;
            bool styled = (object)s != (object)GUIStyle.none;
            RectOffset padding = s.padding;
            if (!StacksAlong(axis))
            {
                // Every child across the full size, within the paddings (or the own margin).
                if (styled)
                {
                    foreach (AutoLayoutEntry e in entries)
                    {
                        RectOffset m = e.margin;
                        float start = Mathf.Max(axis.Start(m), axis.Start(padding));
                        float along = (float)((double)size - Mathf.Max(axis.End(m), axis.End(padding)) - start);
                        PlaceAcross(axis, e, (float)((double)position + start), along);
                    }
                }
                else
                {
                    float basePosition = (float)((double)position - axis.Start(m_Margin));
                    float baseSize = (float)((double)size + axis.Sum(m_Margin));
                    foreach (AutoLayoutEntry e in entries)
                    {
                        RectOffset m = e.margin;
                        PlaceAcross(axis, e, (float)((double)basePosition + axis.Start(m)), (float)((double)baseSize - axis.Sum(m)));
                    }
                }
                return;
            }

            // Stacked along this axis: the room between the children's minimum and maximum is
            // shared out by t, what lies beyond the maximum by the stretch weights.
            double at = position, room = size;
            if (styled)
            {
                int start = axis.Start(padding), end = axis.End(padding);
                if (entries.Count != 0)
                {
                    start = Mathf.Max(start, axis.Start(entries[0].margin));
                    end = Mathf.Max(end, axis.End(entries[entries.Count - 1].margin));
                }
                at = (float)(at + start);
                room = (float)(room - (start + end));
            }
            float available = (float)(room - (double)spacing * (entries.Count - 1));
            float t = 0;
            if (childMin != childMax)
                t = Mathf.Clamp((float)(((double)available - childMin) / ((double)childMax - childMin)), 0, 1);
            float extra = 0;
            if (available > childMax && stretchable > 0)
                extra = (float)(((double)available - childMax) / stretchable);

            int last = 0;
            bool first = true;
            foreach (AutoLayoutEntry e in entries)
            {
                float along = (float)(Mathf.Lerp(axis.Min(e), axis.Max(e), t) + (double)extra * axis.Stretch(e));
                if (!e.isSpacer)
                {
                    RectOffset m = e.margin;
                    int leading = axis.Start(m);
                    if (first)
                    {
                        leading = 0;
                        first = false;
                    }
                    at = (float)(at + (last > leading ? last : leading));
                    last = axis.End(m);
                }
                // Only the values handed to the child are rounded; the running position is not.
                axis.Place(e, Mathf.Round((float)at), Mathf.Round(along));
                at = (float)(at + along + spacing);
            }
        }

        // A child across the group: its full share when it stretches, else within its bounds.
        static void PlaceAcross(Axis axis, AutoLayoutEntry e, float position, float size)
        {
            if (axis.Stretch(e) != 0)
                axis.Place(e, position, size);
            else
                axis.Place(e, position, Mathf.Clamp(size, axis.Min(e), axis.Max(e)));
        }

        public override string ToString()
        {
            StringBuilder text = new StringBuilder();
            text.Append(Indentation()).Append(EntryText()).Append(" spacing ").Append(spacing).Append('\n');
            indent += 4;
            foreach (AutoLayoutEntry e in entries)
                text.Append(e.ToString()).Append('\n');
            indent -= 4;
            text.Append(Indentation()).Append(']');
            return text.ToString();
        }
    }
}
