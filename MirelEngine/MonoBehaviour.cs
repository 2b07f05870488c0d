using System.Collections;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace MirelEngine
{
    // Base of every script component.
    public class MonoBehaviour : Behaviour
    {
        // The enumerators of this component's running coroutines. The engine holds them only
        // through weak handles (the collector may move them); this list keeps them alive until
        // their coroutines are done. Called by the engine.
        List<IEnumerator> m_CoroutineEnumerators;

        // The engine makes the component; constructing the script instance does nothing more.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern MonoBehaviour();

        // False: OnGUI runs without the layout pass.
        public extern bool useGUILayout
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        void Internal_AddCoroutineEnumerator(IEnumerator enumerator)
        {
            if (m_CoroutineEnumerators == null)
                m_CoroutineEnumerators = new List<IEnumerator>();
            m_CoroutineEnumerators.Add(enumerator);
        }

        void Internal_RemoveCoroutineEnumerator(IEnumerator enumerator)
        {
            if (m_CoroutineEnumerators != null)
                m_CoroutineEnumerators.Remove(enumerator);
        }
    }
}
