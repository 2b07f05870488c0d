namespace Game.Areas
{
    // Stand-in for the areas' options screen, holding only what the sound bank reads of it: the
    // shared instance and its volume setting. The areas issue replaces it with the screen itself
    // (its panel, option values and stored record).
    public class NoticeScreen
    {
        static NoticeScreen instance;

        // 0 to 100 in steps of 10; the screen starts at 10.
        public int Volume = 10;

        // The shared instance, created on first use.
        public static NoticeScreen GetInstance()
        {
            if (instance == null)
                instance = new NoticeScreen();
            return instance;
        }

        // Whether the shared instance exists, without creating it.
        public static bool Exists
        {
            get { return instance != null; }
        }

        // Tests: forgets the shared instance.
        internal static void Forget()
        {
            instance = null;
        }
    }
}
