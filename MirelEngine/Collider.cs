using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // Base of the collision shapes.
    public class Collider : Component
    {
        // The rigidbody of the collider's physics body, null when it has none.
        public extern Rigidbody attachedRigidbody
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
