namespace MirelEngine
{
    // What a collision message hands to scripts; the engine fills the fields.
    public class Collision
    {
#pragma warning disable 0169, 0649
        Vector3 m_RelativeVelocity;
        Rigidbody m_Rigidbody;
        Collider m_Collider;
        ContactPoint[] m_Contacts;
#pragma warning restore 0169, 0649

        // The other body's velocity minus the receiver's.
        public Vector3 relativeVelocity
        {
            get { return m_RelativeVelocity; }
        }

        // The other body (null when it has no rigidbody) and its collider.
        public Rigidbody rigidbody
        {
            get { return m_Rigidbody; }
        }

        public Collider collider
        {
            get { return m_Collider; }
        }

        // The other body's game object: its rigidbody's, else its collider's.
        public GameObject gameObject
        {
            get { return m_Rigidbody != null ? m_Rigidbody.gameObject : (m_Collider != null ? m_Collider.gameObject : null); }
        }

        // The touching points, each seen from the receiver.
        public ContactPoint[] contacts
        {
            get { return m_Contacts; }
        }
    }
}
