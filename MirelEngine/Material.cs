namespace MirelEngine
{
    // A shader with its property values, as the engine draws with it.
    public class Material : Object
    {
    }
}
