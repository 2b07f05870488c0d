using System;
using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // An operation that finishes later (a level or asset load); yielding it waits until it is done.
    public class AsyncOperation : YieldInstruction
    {
#pragma warning disable 0169, 0649
        // The engine's operation; written and read by the engine.
        internal IntPtr m_Ptr;
#pragma warning restore 0169, 0649

        // Gives the engine's operation back.
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void InternalDestroy();

        ~AsyncOperation()
        {
            InternalDestroy();
        }
    }
}
