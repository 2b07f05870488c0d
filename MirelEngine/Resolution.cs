namespace MirelEngine
{
    // A screen mode: its size in pixels and refresh rate in hertz (0 when unknown). Crosses into
    // the engine in this field order, as the screen manager's resolution record.
    public struct Resolution
    {
        int m_Width;
        int m_Height;
        int m_RefreshRate;

        public int width { get { return m_Width; } set { m_Width = value; } }
        public int height { get { return m_Height; } set { m_Height = value; } }
        public int refreshRate { get { return m_RefreshRate; } set { m_RefreshRate = value; } }
    }
}
