namespace MirelEngine
{
    // Base of every script component.
    public class MonoBehaviour : Behaviour
    {
    }
}
