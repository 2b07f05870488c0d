using MirelEngine;

namespace MirelTests
{
    // On the physics level's falling cube: logs the collision that lands it (whom it met, its
    // own height then, the relative velocity) and, in the frame after, a ray cast straight down
    // from above the floor beside it.
    public class PhysicsLevelProbe : MonoBehaviour
    {
        bool m_Landed;
        bool m_Cast;

        void OnCollisionEnter(Collision collision)
        {
            Vector3 v = collision.relativeVelocity;
            Debug.Log("[probe] enter " + collision.gameObject.name + " height " + transform.position.y.ToString("R")
                + " v " + v.x.ToString("R") + " " + v.y.ToString("R") + " " + v.z.ToString("R"));
            m_Landed = true;
        }

        void Update()
        {
            if (!m_Landed || m_Cast)
                return;
            m_Cast = true;
            RaycastHit hit;
            Vector3 origin = new Vector3(2.0f, 3.0f, 5.0f);
            if (Physics.Raycast(origin, new Vector3(0.0f, -1.0f, 0.0f), out hit, 10.0f, -1))
                Debug.Log("[probe] ray hit " + hit.collider.gameObject.name + " distance " + hit.distance.ToString("R") + " point " + hit.point.y.ToString("R"));
            else
                Debug.Log("[probe] ray missed");
        }
    }
}
