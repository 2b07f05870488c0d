namespace MirelEngine
{
    public class Behaviour : Component
    {
    }
}
