namespace MirelEngine
{
    // Base of the texture assets.
    public class Texture : Object
    {
    }
}
