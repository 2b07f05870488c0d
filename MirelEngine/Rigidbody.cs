namespace MirelEngine
{
    // A physics body. Its members come with the physics bindings of bodies.
    public class Rigidbody : Component
    {
    }
}
