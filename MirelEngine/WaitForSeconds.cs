namespace MirelEngine
{
    // Continues the coroutine at the first frame after the given seconds (scaled time) passed.
    public sealed class WaitForSeconds : YieldInstruction
    {
#pragma warning disable 0414
        // Read by the engine.
        float m_Seconds;
#pragma warning restore 0414

        public WaitForSeconds(float seconds)
        {
            m_Seconds = seconds;
        }
    }
}
