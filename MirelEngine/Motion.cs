namespace MirelEngine
{
    // The base of animation clips.
    public class Motion : Object
    {
    }
}
