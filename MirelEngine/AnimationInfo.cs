using System.Runtime.InteropServices;

namespace MirelEngine
{
    // A clip an animator plays and its weight (8 bytes, filled by the engine).
    [StructLayout(LayoutKind.Sequential)]
    public struct AnimationInfo
    {
#pragma warning disable 0649
        int m_ClipInstanceID;
        float m_Weight;
#pragma warning restore 0649

        public int clipInstanceID { get { return m_ClipInstanceID; } }
        public float weight { get { return m_Weight; } }
    }
}
