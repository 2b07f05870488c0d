namespace MirelTests
{
    public static class StringProbe
    {
        public static string Echo(string text)
        {
            return text;
        }

        public static int Length(string text)
        {
            return text == null ? -1 : text.Length;
        }

        public static void Log(string text)
        {
            MirelEngine.Debug.Log(text);
        }
    }
}
