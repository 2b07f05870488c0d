using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // One clip's playback on an Animation component. The engine keeps the same managed state for
    // a native state while both live (m_Ptr, the first field); a state whose native state is gone
    // raises NullReferenceException.
    public sealed class AnimationState : NativePointerObject
    {
        public extern AnimationClip clip
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }
    }
}
