namespace MirelEngine
{
    // What a ray cast hit; the engine fills the record in this field order (the collider last).
    public struct RaycastHit
    {
#pragma warning disable 0169, 0649
        Vector3 m_Point;
        Vector3 m_Normal;
        int m_FaceID;
        float m_Distance;
        Vector2 m_UV;
        Collider m_Collider;
#pragma warning restore 0169, 0649

        public Collider collider
        {
            get { return m_Collider; }
        }

        public Vector3 point
        {
            get { return m_Point; }
        }

        public Vector3 normal
        {
            get { return m_Normal; }
        }

        public float distance
        {
            get { return m_Distance; }
        }

        // Null for a collider that is gone, without raising.
        public Rigidbody rigidbody
        {
            get { return Object.CompareBaseObjects(m_Collider, null) ? null : m_Collider.attachedRigidbody; }
        }
    }
}
