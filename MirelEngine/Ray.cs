namespace MirelEngine
{
    // A half-line: origin and normalised direction.
    public struct Ray
    {
#pragma warning disable 0649
        Vector3 m_Origin;
        Vector3 m_Direction;
#pragma warning restore 0649

        public Vector3 origin { get { return m_Origin; } }
        public Vector3 direction { get { return m_Direction; } }
    }
}
