namespace MirelEngine
{
    // Continues the coroutine at the end of the frame, after rendering.
    public sealed class WaitForEndOfFrame : YieldInstruction
    {
    }
}
