namespace MirelEngine
{
    // A text or block of bytes from the game's data files. Its text and bytes come with the
    // text-asset bindings.
    public class TextAsset : Object
    {
    }
}
