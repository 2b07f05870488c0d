using Game.Foundation;

namespace Game.UI
{
    // Seven signed bytes filled field by field: the layout box of the player record and the body
    // of command -22, whose wire order is b6, b5, b0, b1, b4, b2, b3.
    public class SevenByteRecord
    {
        public sbyte b0, b1, b2, b3, b4, b5, b6;
    }

    // Three texts of one list element (command -23), in their order.
    public class TextTriple
    {
        public string text1, text2, text3;
    }

    // A profile of command -42: a short, five strings and a list of points (SlotEntry).
    public class ProfileRecord
    {
        public string text1, text2, text3, text4, text5;
        public ObjectList points;
        public short value;
    }

    // One inline marker of a message text, as the message box lays the text out.
    public class TextRun
    {
        public int mode;
        public int y;
        public int markerCode;
        public int number;
        public int extraA;
        public int extraB;
        public byte flag;

        // Marker 17 is drawn in mode 1, marker 24 in mode 2, every other marker in mode 0.
        public static int ModeFor(int markerCode)
        {
            return markerCode == 17 ? 1 : markerCode == 24 ? 2 : 0;
        }

        public void Set(int number, int y, int markerCode, byte flag)
        {
            this.number = number;
            mode = ModeFor(markerCode);
            this.y = y;
            this.markerCode = markerCode;
            this.flag = flag;
        }
    }
}
