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

        // The marker for no content: groups compare against this very object, so only it counts
        // as none, not a content that merely looks the same.
        public static readonly GUIContent none = new GUIContent("");

        // The scratch contents of the short control forms: each is reused by every call, so what
        // Temp returns is valid only until the next control call (main thread only). The text
        // scratch only ever has its text replaced, the image scratch only its image.
        static readonly GUIContent s_Text = new GUIContent();
        static readonly GUIContent s_Image = new GUIContent();
        static readonly GUIContent s_TextImage = new GUIContent();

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

        // The text's part of a control ID: 0 for no text, else its string hash times 37 (wrapping).
        internal int hash
        {
            get
            {
                if (string.IsNullOrEmpty(m_Text))
                    return 0;
                return unchecked(m_Text.GetHashCode() * 37);
            }
        }

        internal static GUIContent Temp(string t)
        {
            s_Text.m_Text = t;
            return s_Text;
        }

        internal static GUIContent Temp(Texture i)
        {
            s_Image.m_Image = i;
            return s_Image;
        }

        internal static GUIContent Temp(string t, Texture i)
        {
            s_TextImage.m_Text = t;
            s_TextImage.m_Image = i;
            return s_TextImage;
        }

        // Fresh contents, one per text, in order.
        internal static GUIContent[] Temp(string[] texts)
        {
            GUIContent[] contents = new GUIContent[texts.Length];
            for (int i = 0; i < texts.Length; i++)
                contents[i] = new GUIContent(texts[i]);
            return contents;
        }

        // Fresh contents, one per image, in order.
        internal static GUIContent[] Temp(Texture[] images)
        {
            GUIContent[] contents = new GUIContent[images.Length];
            for (int i = 0; i < images.Length; i++)
                contents[i] = new GUIContent(images[i]);
            return contents;
        }
    }
}
