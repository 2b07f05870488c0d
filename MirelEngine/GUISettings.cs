using System;

namespace MirelEngine
{
    // How the text fields of a skin behave: word and line selection by double and triple click,
    // the cursor's colour and flash speed (negative: the platform's), the selection colour.
    // Stored with its skin, its fields in this order.
    [Serializable]
    public sealed class GUISettings
    {
        [SerializeField] internal bool m_DoubleClickSelectsWord = true;
        [SerializeField] internal bool m_TripleClickSelectsLine = true;
        [SerializeField] internal Color m_CursorColor = Color.white;
        [SerializeField] internal float m_CursorFlashSpeed = -1.0f;
        [SerializeField] internal Color m_SelectionColor = new Color(0.5f, 0.5f, 1.0f, 1.0f);

        public Color cursorColor { get { return m_CursorColor; } }
        public Color selectionColor { get { return m_SelectionColor; } }
    }
}
