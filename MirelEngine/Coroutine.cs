using System;

namespace MirelEngine
{
    // A running coroutine; yielding it waits until it finishes.
    public sealed class Coroutine : YieldInstruction
    {
#pragma warning disable 0169, 0649
        // The engine's coroutine record; written and read by the engine.
        IntPtr m_Ptr;
#pragma warning restore 0169, 0649

        Coroutine()
        {
        }
    }
}
