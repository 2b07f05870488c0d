namespace MirelEngine
{
    // A texture the engine renders into.
    public class RenderTexture : Texture
    {
    }
}
