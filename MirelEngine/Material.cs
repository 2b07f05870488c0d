namespace MirelEngine
{
    // A shader with its property values. The bare class so far: scripts receive the GUI's
    // materials as objects of it.
    public class Material : Object
    {
    }
}
