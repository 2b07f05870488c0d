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
    }
}
