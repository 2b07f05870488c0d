namespace MirelEngine
{
    // The position, rotation and scale of a game object in its hierarchy. Its members come with
    // the transform bindings.
    public class Transform : Component
    {
    }
}
