namespace MirelEngine
{
    // Base of the values a coroutine yields to tell the engine when to continue it.
    public class YieldInstruction
    {
    }
}
