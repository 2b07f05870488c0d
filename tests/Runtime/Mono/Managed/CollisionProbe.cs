using MirelEngine;

namespace MirelTests
{
    // Writes down each collision message as its receiver sees it.
    public class CollisionReceiver : MonoBehaviour
    {
        void OnCollisionEnter(Collision collision)
        {
            Vector3 v = collision.relativeVelocity;
            ContactPoint contact = collision.contacts[0];
            CollisionProbe.log += gameObject.name + " hears " + collision.gameObject.name
                + " body=" + (collision.rigidbody != null ? collision.rigidbody.gameObject.name : "none")
                + " collider=" + collision.collider.gameObject.name
                + " v=" + v.x + "," + v.y + "," + v.z
                + " this=" + contact.thisCollider.gameObject.name + " other=" + contact.otherCollider.gameObject.name
                + " n=" + contact.normal.y + ";";
        }
    }

    public static class CollisionProbe
    {
        public static string log = "";

        public static string TakeLog()
        {
            string taken = log;
            log = "";
            return taken;
        }
    }
}
