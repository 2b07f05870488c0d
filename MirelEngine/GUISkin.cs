using System;
using System.Collections;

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

        // Name -> style, the names compared ordinally without regard to case; built by the
        // first look-up and by every Apply.
        [NonSerialized] Hashtable m_Styles;

        // Called when a skin is made current (when set).
        internal delegate void SkinChangedDelegate();
        internal static SkinChangedDelegate s_SkinChanged;

        // The skin last made current.
        internal static GUISkin current;

        // Answered for names no skin has; shared by all skins.
        static GUIStyle s_Error;

        // The suffixes the slider and scrollbar controls append to their bar's name to find the
        // styles of their parts.
        internal const string kThumbSuffix = "thumb";
        internal const string kLeftButtonSuffix = "leftbutton";
        internal const string kRightButtonSuffix = "rightbutton";
        internal const string kUpButtonSuffix = "upbutton";
        internal const string kDownButtonSuffix = "downbutton";

        // The built-in slots in the order Apply makes and registers them (the window before the
        // text fields), with the keys they are registered under.
        static readonly string[] s_BuiltinKeys =
        {
            "box", "button", "toggle", "label", "window", "textfield", "textarea",
            "horizontalslider", "horizontalslider" + kThumbSuffix,
            "verticalslider", "verticalslider" + kThumbSuffix,
            "horizontalscrollbar", "horizontalscrollbar" + kThumbSuffix,
            "horizontalscrollbar" + kLeftButtonSuffix, "horizontalscrollbar" + kRightButtonSuffix,
            "verticalscrollbar", "verticalscrollbar" + kThumbSuffix,
            "verticalscrollbar" + kUpButtonSuffix, "verticalscrollbar" + kDownButtonSuffix,
            "scrollview",
        };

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

        // The style of names the skin does not have: red text, stretching in height.
        internal static GUIStyle error
        {
            get
            {
                if (s_Error == null)
                    s_Error = new GUIStyle();
                return s_Error;
            }
        }

        // Fills empty built-in slots with new default styles and builds the name look-up anew:
        // the built-in styles under their keys (which also become their names), then the custom
        // styles under their own names, a later one replacing an earlier or built-in style of
        // the same name.
        public void Apply()
        {
            GUIStyle[] builtin = FilledBuiltinSlots();
            m_Styles = new Hashtable(StringComparer.OrdinalIgnoreCase);
            for (int slot = 0; slot < builtin.Length; slot++)
            {
                m_Styles[s_BuiltinKeys[slot]] = builtin[slot];
                builtin[slot].name = s_BuiltinKeys[slot];
            }
            if (m_CustomStyles != null)
            {
                foreach (GUIStyle style in m_CustomStyles)
                {
                    if (style != null)
                        m_Styles[style.name] = style;
                }
            }
            error.stretchHeight = true;
            error.normal.textColor = Color.red;
        }

        // The style of the name, any letter case; null when the skin has none of that name.
        public GUIStyle FindStyle(string styleName)
        {
            if (this == null)
            {
                Debug.LogError("GUISkin.FindStyle: the skin has been destroyed");
                return null;
            }
            if (m_Styles == null)
                Apply();
            return (GUIStyle)m_Styles[styleName];
        }

        // The style of the name; the error style (with a warning) when there is none.
        public GUIStyle GetStyle(string styleName)
        {
            GUIStyle style = FindStyle(styleName);
            if (style != null)
                return style;
            Event current = Event.current;
            Debug.LogWarning("Unable to find style '" + styleName + "' in skin '" + (this ? name : "(destroyed)") + "' "
                             + (current != null ? current.type.ToString() : "(no event)"));
            return error;
        }

        // Makes this the current skin: its font becomes the GUI's default font (no font: the
        // built-in one).
        public void MakeCurrent()
        {
            current = this;
            GUIStyle.SetDefaultFont(m_Font);
            if (s_SkinChanged != null)
                s_SkinChanged();
        }

        // The built-in slots in Apply's order, each filled with a new default style first when
        // it is empty.
        GUIStyle[] FilledBuiltinSlots()
        {
            return new GUIStyle[]
            {
                Filled(ref m_Box), Filled(ref m_Button), Filled(ref m_Toggle), Filled(ref m_Label),
                Filled(ref m_Window), Filled(ref m_TextField), Filled(ref m_TextArea),
                Filled(ref m_HorizontalSlider), Filled(ref m_HorizontalSliderThumb),
                Filled(ref m_VerticalSlider), Filled(ref m_VerticalSliderThumb),
                Filled(ref m_HorizontalScrollbar), Filled(ref m_HorizontalScrollbarThumb),
                Filled(ref m_HorizontalScrollbarLeftButton), Filled(ref m_HorizontalScrollbarRightButton),
                Filled(ref m_VerticalScrollbar), Filled(ref m_VerticalScrollbarThumb),
                Filled(ref m_VerticalScrollbarUpButton), Filled(ref m_VerticalScrollbarDownButton),
                Filled(ref m_ScrollView),
            };
        }

        static GUIStyle Filled(ref GUIStyle slot)
        {
            if (slot == null)
                slot = new GUIStyle();
            return slot;
        }
    }
}
