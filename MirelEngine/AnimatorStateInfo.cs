using System.Runtime.InteropServices;

namespace MirelEngine
{
    // An animator state as the engine reports it (20 bytes); names are compared by their hashes.
    [StructLayout(LayoutKind.Sequential)]
    public struct AnimatorStateInfo
    {
#pragma warning disable 0649
        int m_Name;
        float m_NormalizedTime;
        float m_Length;
        int m_Tag;
        int m_Loop;
#pragma warning restore 0649

        public bool IsName(string name) { return Animator.StringToHash(name) == m_Name; }
        public int nameHash { get { return m_Name; } }
        public float normalizedTime { get { return m_NormalizedTime; } }
        public float length { get { return m_Length; } }
        public int tagHash { get { return m_Tag; } }
        public bool IsTag(string tag) { return Animator.StringToHash(tag) == m_Tag; }
        public bool loop { get { return m_Loop != 0; } }
    }
}
