using System;
using System.Runtime.CompilerServices;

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

        // Frees the engine's record unless the coroutine still runs (then it goes when it ends).
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void ReleaseCoroutine();

        ~Coroutine()
        {
            ReleaseCoroutine();
        }
    }
}
