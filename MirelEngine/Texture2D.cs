namespace MirelEngine
{
    // A two-dimensional texture asset.
    public class Texture2D : Texture
    {
    }
}
