using System;
using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // Base of every managed wrapper of an engine object. The engine reads and writes both fields
    // through the offsets the runtime reports; their order and types are part of that contract.
    public class Object
    {
#pragma warning disable 0169, 0649
        // Instance ID of the engine object (0 while the wrapper is unbound).
        int m_InstanceID;
        // Native pointer of the engine object, cached by the engine (zero until bound).
        IntPtr m_CachedPtr;
#pragma warning restore 0169, 0649

        public int GetInstanceID()
        {
            return m_InstanceID;
        }

        // Engine-object equality: a wrapper whose engine object is gone counts as null; two live
        // wrappers are equal when they stand for the same engine object.
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern bool CompareBaseObjects(Object lhs, Object rhs);

        // "<name> (<type>)", or "null" once the engine object is gone.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public override extern string ToString();

        public extern string name
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
