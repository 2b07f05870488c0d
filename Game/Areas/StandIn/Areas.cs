using Game.Foundation;
using Game.Net;
using Game.Screens;

namespace Game.Areas
{
    // Stand-ins of what the area handlers fill that is not built yet (every area is real): the
    // area text entry and the record screen; each receiver logs one "[stand-in] " line with its
    // values.

    // The four signed bytes of an area text entry (area command 6).
    public class AreaTextEntry
    {
        public sbyte a;
        public sbyte b;
        public sbyte c;
        public sbyte d;
    }

    // The record screen that area command 7 fills: its choice byte and record list.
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

        public override void Show()
        {
            StandInValues.Call("AreaRecordScreen.Show", choice, records);
            base.Show();
        }

        public void AfterShow() { StandInValues.Call("AreaRecordScreen.AfterShow"); }
    }
}
