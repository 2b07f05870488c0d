namespace MirelEngine
{
    // Base of the collision shapes.
    public class Collider : Component
    {
    }
}
