using System.Runtime.InteropServices;

namespace MirelEngine
{
    // What a control shows: a text, an image and a tooltip. The engine reads the three fields by
    // name when a control hands the content over.
    [StructLayout(LayoutKind.Sequential)]
    public class GUIContent
    {
        string m_Text = string.Empty;
        Texture m_Image;
#pragma warning disable 0414
        string m_Tooltip = string.Empty;
#pragma warning restore 0414

        public GUIContent()
        {
        }

        public GUIContent(string text)
        {
            m_Text = text;
        }

        public GUIContent(Texture image)
        {
            m_Image = image;
        }

        public string text
        {
            get { return m_Text; }
            set { m_Text = value; }
        }

        public Texture image
        {
            get { return m_Image; }
        }
    }
}
