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

        // The length through the hardware's fault on a null string: -2 when that became the
        // runtime's NullReferenceException.
        public static int LengthOrFault(string text)
        {
            try
            {
                return text.Length;
            }
            catch (System.NullReferenceException)
            {
                return -2;
            }
        }

        public static void Log(string text)
        {
            MirelEngine.Debug.Log(text);
        }
    }
}
