namespace MirelEngine
{
    // One touching point of a collision, seen from the collider the message went to.
    public struct ContactPoint
    {
#pragma warning disable 0169, 0649
        Vector3 m_Point;
        Vector3 m_Normal;
        Collider m_ThisCollider;
        Collider m_OtherCollider;
#pragma warning restore 0169, 0649

        public Vector3 point
        {
            get { return m_Point; }
        }

        public Vector3 normal
        {
            get { return m_Normal; }
        }

        public Collider thisCollider
        {
            get { return m_ThisCollider; }
        }

        public Collider otherCollider
        {
            get { return m_OtherCollider; }
        }
    }
}
