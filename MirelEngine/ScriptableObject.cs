namespace MirelEngine
{
    public class ScriptableObject : Object
    {
    }
}
