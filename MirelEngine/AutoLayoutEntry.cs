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

        public virtual void MeasureWidth()
        {
        }

        public virtual void MeasureHeight()
        {
        }

        public virtual void PlaceHorizontally(float x, float width)
        {
            rect.x = x;
            rect.width = width;
        }

        public virtual void PlaceVertically(float y, float height)
        {
            rect.y = y;
            rect.height = height;
        }

        // A style of no fixed size stretches along the axes its stretch flags name.
        public virtual void TakeStyleSizes(GUIStyle style)
        {
            stretchWidth = style.fixedWidth == 0 && style.stretchWidth ? 1 : 0;
            stretchHeight = style.fixedHeight == 0 && style.stretchHeight ? 1 : 0;
            m_Style = style;
        }
    }
}
