using MirelEngine;

namespace MirelTests
{
    // GUIContent's scratch forms and hash, called from compiled code as the controls call them.
    public static class GUIContentProbe
    {
        public static GUIContent TempText(string text)
        {
            return GUIContent.Temp(text);
        }

        public static GUIContent TempImage(Texture image)
        {
            return GUIContent.Temp(image);
        }

        public static GUIContent TempTextAndImage(string text, Texture image)
        {
            return GUIContent.Temp(text, image);
        }

        public static GUIContent[] TempTexts(string[] texts)
        {
            return GUIContent.Temp(texts);
        }

        public static GUIContent[] TempImages(Texture[] images)
        {
            return GUIContent.Temp(images);
        }

        public static int Hash(GUIContent content)
        {
            return content.hash;
        }

        public static GUIContent None()
        {
            return GUIContent.none;
        }
    }
}
