namespace MirelEngine
{
    // A screen rectangle: left, top, width, height; the edges are derived. Crosses into the
    // engine as a record of floats in field order.
    public struct Rect
    {
#pragma warning disable 0649
        float m_XMin;
        float m_YMin;
        float m_Width;
        float m_Height;
#pragma warning restore 0649

        public Rect(float x, float y, float width, float height)
        {
            m_XMin = x;
            m_YMin = y;
            m_Width = width;
            m_Height = height;
        }

        public void Set(float x, float y, float width, float height)
        {
            m_XMin = x;
            m_YMin = y;
            m_Width = width;
            m_Height = height;
        }

        public float x { get { return m_XMin; } set { m_XMin = value; } }
        public float y { get { return m_YMin; } set { m_YMin = value; } }
        public float width { get { return m_Width; } set { m_Width = value; } }
        public float height { get { return m_Height; } set { m_Height = value; } }

        // Setting the left or top edge keeps the right or bottom edge where it was.
        public float xMin
        {
            get { return m_XMin; }
            set { m_Width = (float)((double)m_Width + m_XMin - value); m_XMin = value; }
        }

        public float yMin
        {
            get { return m_YMin; }
            set { m_Height = (float)((double)m_Height + m_YMin - value); m_YMin = value; }
        }

        public float xMax
        {
            get { return m_XMin + m_Width; }
            set { m_Width = value - m_XMin; }
        }

        public float yMax
        {
            get { return m_YMin + m_Height; }
            set { m_Height = value - m_YMin; }
        }

        // Left and top edges inside, right and bottom edges outside; NaN is never inside.
        public bool Contains(Vector2 point)
        {
            return Contains(point.x, point.y);
        }

        // The z is ignored.
        public bool Contains(Vector3 point)
        {
            return Contains(point.x, point.y);
        }

        bool Contains(float px, float py)
        {
            return px >= m_XMin && px < (double)m_XMin + m_Width && py >= m_YMin && py < (double)m_YMin + m_Height;
        }

        public override int GetHashCode()
        {
            return FloatBits.Hash(m_XMin, m_Width, m_YMin, m_Height);
        }

        public override bool Equals(object other)
        {
            if (!(other is Rect))
                return false;
            Rect r = (Rect)other;
            return FloatBits.Same(m_XMin, r.m_XMin, m_YMin, r.m_YMin, m_Width, r.m_Width, m_Height, r.m_Height);
        }

        public override string ToString()
        {
            return string.Format("(x:{0:F2}, y:{1:F2}, width:{2:F2}, height:{3:F2})", m_XMin, m_YMin, m_Width, m_Height);
        }
    }
}
