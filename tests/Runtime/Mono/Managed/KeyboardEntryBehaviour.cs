using MirelEngine;

namespace MirelTests
{
    // Opens the on-screen keyboard (single line, default type) and, once the player finished the
    // entry, logs the text and the done flag.
    public class KeyboardEntryBehaviour : MonoBehaviour
    {
        TouchScreenKeyboard m_Keyboard;
        bool m_Logged;

        void Start()
        {
            m_Keyboard = TouchScreenKeyboard.Open("", 0, false, false, false);
            Debug.Log("[kb] open");
        }

        void Update()
        {
            if (m_Logged || m_Keyboard == null || !m_Keyboard.done)
                return;
            m_Logged = true;
            Debug.Log("[kb] text '" + m_Keyboard.text + "'");
            Debug.Log("[kb] done");
        }
    }
}
