using System;

namespace MirelEngine
{
    // How the text fields of a skin behave: word and line selection by double and triple click,
    // the cursor's colour and flash speed (negative: the platform's), the selection colour.
    // This part: the fields stored with the skin, in this order, with the values a new object
    // starts with.
    [Serializable]
    public sealed partial class GUISettings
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
