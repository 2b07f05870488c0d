using System;

namespace MirelEngine
{
    // Everything a GUI needs to look one way: a font, twenty styles, one per standard control, the
    // styles a game adds, and the text-field settings. A skin is a scriptable object stored as
    // an asset; the engine's built-in one is "GameSkin/GameSkin.guiskin". The GUI controls read
    // the style fields directly.
    //
    // The stored fields are the ones below, in this order (the stream carries no field names:
    // reordering them changes the stored form).
    public sealed class GUISkin : ScriptableObject
    {
        // The font GUI text draws with while the skin is current.
        [SerializeField] internal Font m_Font;
        [SerializeField] internal GUIStyle m_Box;
        [SerializeField] internal GUIStyle m_Button;
        [SerializeField] internal GUIStyle m_Toggle;
        [SerializeField] internal GUIStyle m_Label;
        [SerializeField] internal GUIStyle m_TextField;
        [SerializeField] internal GUIStyle m_TextArea;
        [SerializeField] internal GUIStyle m_Window;
        [SerializeField] internal GUIStyle m_HorizontalSlider;
        [SerializeField] internal GUIStyle m_HorizontalSliderThumb;
        [SerializeField] internal GUIStyle m_VerticalSlider;
        [SerializeField] internal GUIStyle m_VerticalSliderThumb;
        [SerializeField] internal GUIStyle m_HorizontalScrollbar;
        [SerializeField] internal GUIStyle m_HorizontalScrollbarThumb;
        [SerializeField] internal GUIStyle m_HorizontalScrollbarLeftButton;
        [SerializeField] internal GUIStyle m_HorizontalScrollbarRightButton;
        [SerializeField] internal GUIStyle m_VerticalScrollbar;
        [SerializeField] internal GUIStyle m_VerticalScrollbarThumb;
        [SerializeField] internal GUIStyle m_VerticalScrollbarUpButton;
        [SerializeField] internal GUIStyle m_VerticalScrollbarDownButton;
        [SerializeField] internal GUIStyle m_ScrollView;
        // The game's additional styles; entries may be absent. Older stored skins name this
        // field "customStyles" (renamed on reading).
        [SerializeField] internal GUIStyle[] m_CustomStyles;
        [SerializeField] internal GUISettings m_Settings = new GUISettings();

        public GUISkin()
        {
            m_CustomStyles = new GUIStyle[1];
        }

        public Font font { get { return m_Font; } }
        public GUIStyle box { get { return m_Box; } }
        public GUIStyle button { get { return m_Button; } }
        public GUIStyle toggle { get { return m_Toggle; } }
        public GUIStyle label { get { return m_Label; } }
        public GUIStyle textField { get { return m_TextField; } }
        public GUIStyle textArea { get { return m_TextArea; } }
        public GUIStyle window { get { return m_Window; } }
        public GUIStyle horizontalSlider { get { return m_HorizontalSlider; } }
        public GUIStyle horizontalSliderThumb { get { return m_HorizontalSliderThumb; } }
        public GUIStyle verticalSlider { get { return m_VerticalSlider; } }
        public GUIStyle verticalSliderThumb { get { return m_VerticalSliderThumb; } }
        public GUIStyle horizontalScrollbar { get { return m_HorizontalScrollbar; } }
        public GUIStyle horizontalScrollbarThumb { get { return m_HorizontalScrollbarThumb; } }
        public GUIStyle horizontalScrollbarLeftButton { get { return m_HorizontalScrollbarLeftButton; } }
        public GUIStyle horizontalScrollbarRightButton { get { return m_HorizontalScrollbarRightButton; } }
        public GUIStyle verticalScrollbar { get { return m_VerticalScrollbar; } }
        public GUIStyle verticalScrollbarThumb { get { return m_VerticalScrollbarThumb; } }
        public GUIStyle verticalScrollbarUpButton { get { return m_VerticalScrollbarUpButton; } }
        public GUIStyle verticalScrollbarDownButton { get { return m_VerticalScrollbarDownButton; } }
        public GUIStyle scrollView { get { return m_ScrollView; } }
        public GUISettings settings { get { return m_Settings; } }
    }
}
