using System;
using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // An operation that finishes later (a level or asset load); yielding it waits until it is done.
    public class AsyncOperation : YieldInstruction
    {
#pragma warning disable 0169, 0649
        // The engine's operation (one reference of it is this object's); written and read by the
        // engine.
        internal IntPtr m_Ptr;
#pragma warning restore 0169, 0649

        public AsyncOperation()
        {
        }

        // Gives the engine operation's reference back; raises for an object without one.
        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void InternalDestroy();

        // An object that never held an operation (made with new) has nothing to give back, and
        // a finaliser must not raise.
        ~AsyncOperation()
        {
            if (m_Ptr != IntPtr.Zero)
                InternalDestroy();
        }
    }
}
