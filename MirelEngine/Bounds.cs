namespace MirelEngine
{
    // An axis-aligned box as centre and half sizes; filled by the engine (mesh and renderer
    // bounds), crossing as six floats.
    public struct Bounds
    {
#pragma warning disable 0649
        Vector3 m_Center;
        Vector3 m_Extents;
#pragma warning restore 0649

        public Vector3 center { get { return m_Center; } }
        public Vector3 extents { get { return m_Extents; } }

        public override int GetHashCode()
        {
            return m_Center.GetHashCode() ^ (m_Extents.GetHashCode() << 2);
        }

        public override bool Equals(object other)
        {
            if (!(other is Bounds))
                return false;
            Bounds b = (Bounds)other;
            return m_Center.Equals(b.m_Center) && m_Extents.Equals(b.m_Extents);
        }

        public override string ToString()
        {
            return string.Format("Center: {0}, Extents: {1}", m_Center, m_Extents);
        }
    }
}
