using System;

namespace MirelEngine
{
    // Base of managed handles on engine records that are no engine objects with an instance ID:
    // equal when they hold the same native pointer; a zero pointer counts as null.
    public class NativePointerObject
    {
#pragma warning disable 0649
        internal IntPtr m_Ptr;
#pragma warning restore 0649

        public static bool operator ==(NativePointerObject x, NativePointerObject y)
        {
            object xo = x;
            object yo = y;
            if (xo == null && yo == null)
                return true;
            if (yo == null)
                return x.m_Ptr == IntPtr.Zero;
            if (xo == null)
                return y.m_Ptr == IntPtr.Zero;
            return x.m_Ptr == y.m_Ptr;
        }

        public static bool operator !=(NativePointerObject x, NativePointerObject y)
        {
            return !(x == y);
        }

        public override bool Equals(object o)
        {
            return (o as NativePointerObject) == this;
        }

        public override int GetHashCode()
        {
            return (int)m_Ptr.ToInt64();
        }

        public static implicit operator bool(NativePointerObject exists)
        {
            return exists != null;
        }
    }
}
