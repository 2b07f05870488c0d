using System.Text;

namespace MirelEngine
{
    // One rectangle of the automatic layout's tree: size bounds and stretch weights measured on
    // the layout event, the rect placed from them. A plain entry keeps its bounds when measured
    // and takes what it is given when placed.
    internal class AutoLayoutEntry
    {
        // Never null: GUIStyle.none stands for no style.
        GUIStyle m_Style = GUIStyle.none;
        public float minWidth;
        public float maxWidth;
        public float minHeight;
        public float maxHeight;
        public Rect rect = new Rect(0, 0, 0, 0);
        // Stretch weights; 0 does not stretch.
        public int stretchWidth;
        public int stretchHeight;

        internal static Rect kDummyRect = new Rect(0, 0, 1, 1);
        // Nesting depth of the debugging text.
        protected static int indent;

        public AutoLayoutEntry(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle style)
        {
            this.minWidth = minWidth;
            this.maxWidth = maxWidth;
            this.minHeight = minHeight;
            this.maxHeight = maxHeight;
            this.style = style != null ? style : GUIStyle.none;
        }

        public GUIStyle style
        {
            get { return m_Style; }
            set
            {
                m_Style = value;
                TakeStyleSizes(value);
            }
        }

        // The virtual operations are declared in the order of their slots: options, style
        // sizes, the placing passes (vertical first), the measuring passes (heights first),
        // the margin.

        // Applies the options in order; a value of the wrong boxed type raises the invalid-cast
        // exception. Afterwards a maximum that is set never lies below its minimum.
        public virtual void TakeOptions(AutoLayoutOption[] options)
        {
            if (options == null)
                return;
            foreach (AutoLayoutOption option in options)
            {
                switch (option.type)
                {
                    case AutoLayoutOption.Type.fixedWidth:
                        minWidth = maxWidth = (float)option.value;
                        stretchWidth = 0;
                        break;
                    case AutoLayoutOption.Type.fixedHeight:
                        minHeight = maxHeight = (float)option.value;
                        stretchHeight = 0;
                        break;
                    case AutoLayoutOption.Type.minWidth:
                        minWidth = (float)option.value;
                        if (maxWidth < minWidth)
                            maxWidth = minWidth;
                        break;
                    case AutoLayoutOption.Type.maxWidth:
                        maxWidth = (float)option.value;
                        if (minWidth > maxWidth)
                            minWidth = maxWidth;
                        stretchWidth = 0;
                        break;
                    case AutoLayoutOption.Type.minHeight:
                        minHeight = (float)option.value;
                        if (maxHeight < minHeight)
                            maxHeight = minHeight;
                        break;
                    case AutoLayoutOption.Type.maxHeight:
                        maxHeight = (float)option.value;
                        if (minHeight > maxHeight)
                            minHeight = maxHeight;
                        stretchHeight = 0;
                        break;
                    case AutoLayoutOption.Type.stretchWidth:
                        stretchWidth = (int)option.value;
                        break;
                    case AutoLayoutOption.Type.stretchHeight:
                        stretchHeight = (int)option.value;
                        break;
                }
            }
            if (maxWidth != 0 && maxWidth < minWidth)
                maxWidth = minWidth;
            if (maxHeight != 0 && maxHeight < minHeight)
                maxHeight = minHeight;
        }

        // A style of no fixed size stretches along the axes its stretch flags name.
        public virtual void TakeStyleSizes(GUIStyle style)
        {
            stretchWidth = style.fixedWidth == 0 && style.stretchWidth ? 1 : 0;
            stretchHeight = style.fixedHeight == 0 && style.stretchHeight ? 1 : 0;
            m_Style = style;
        }

        public virtual void PlaceVertically(float y, float height)
        {
            rect.y = y;
            rect.height = height;
        }

        public virtual void PlaceHorizontally(float x, float width)
        {
            rect.x = x;
            rect.width = width;
        }

        public virtual void MeasureHeight()
        {
        }

        public virtual void MeasureWidth()
        {
        }

        // What the entry keeps free around itself.
        public virtual RectOffset margin
        {
            get { return m_Style.margin; }
        }

        // A spacer takes part in sizes and stretch counts but not in margin collapsing.
        internal bool isSpacer
        {
            get { return (object)m_Style == (object)GUILayoutUtility.s_SpaceStyle; }
        }

        // Debugging text: style, type, placed extent and size bounds ("+" marks a stretching axis).
        public override string ToString()
        {
            return Indentation() + EntryText();
        }

        protected string EntryText()
        {
            return string.Format("{0}-{1} ({2},{3}) to ({4},{5}) | w {6}-{7}{8} | h {9}-{10}{11}",
                m_Style != null ? m_Style.name : "<no style>", GetType(), rect.x, rect.x + rect.width, rect.y, rect.y + rect.height,
                minWidth, maxWidth, stretchWidth != 0 ? "+" : "", minHeight, maxHeight, stretchHeight != 0 ? "+" : "");
        }

        protected static string Indentation()
        {
            StringBuilder text = new StringBuilder();
            for (int i = 0; i < indent; i++)
                text.Append(' ');
            return text.ToString();
        }
    }
}
