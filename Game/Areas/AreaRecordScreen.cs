using Game.Foundation;
using Game.Screens;

namespace Game.Areas
{
    // The record screen that area command 7 fills: its choice byte and record list, kept for the
    // screen; it shows nothing of its own.
    public class AreaRecordScreen : ScreenBase
    {
        static AreaRecordScreen instance;

        public static AreaRecordScreen GetInstance()
        {
            if (instance == null)
                instance = new AreaRecordScreen();
            return instance;
        }

        public sbyte choice;
        public ObjectList records;

        // After the handler has shown the screen: nothing more to set up.
        public void AfterShow() { }
    }
}
