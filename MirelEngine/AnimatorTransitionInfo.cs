using System.Runtime.InteropServices;

namespace MirelEngine
{
    // An animator transition as the engine reports it (12 bytes); names are compared by their
    // hashes.
    [StructLayout(LayoutKind.Sequential)]
    public struct AnimatorTransitionInfo
    {
#pragma warning disable 0649
        int m_Name;
        int m_UserName;
        float m_NormalizedTime;
#pragma warning restore 0649

        public bool IsName(string name) { return Animator.StringToHash(name) == m_Name; }
        public bool IsUserName(string name) { return Animator.StringToHash(name) == m_UserName; }
        public int nameHash { get { return m_Name; } }
        public int userNameHash { get { return m_UserName; } }
        public float normalizedTime { get { return m_NormalizedTime; } }
    }
}
