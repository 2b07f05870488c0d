using Game.Foundation;
using Game.Net;
using Game.Screens;

namespace Game.Areas
{
    // Stand-ins of the areas the area handlers serve (the card tables are real: MainArea.cs,
    // ExtraArea.cs), each a shared instance made on first use;
    // every receiver logs one "[stand-in] " line with its values. The table-area issues replace
    // them.

    // The list area: its current byte, its waiting flag and six signed bytes per seat.
    public class ListArea : AreaBase
    {
        public const int SeatRows = 8;
        public const int SeatValues = 6;
        static ListArea instance;
        public static ListArea GetInstance()
        {
            if (instance == null)
                instance = new ListArea();
            return instance;
        }
        public static void ResetForTests() { instance = null; }

        public sbyte currentByte;
        public bool waiting;
        public sbyte[][] seatTable = NewSeatTable();

        static sbyte[][] NewSeatTable()
        {
            sbyte[][] table = new sbyte[SeatRows][];
            for (int i = 0; i < SeatRows; i++)
                table[i] = new sbyte[SeatValues];
            return table;
        }

        public void OnCmd20(sbyte map, sbyte zone, sbyte value) { Log("OnCmd20", map, zone, value); }
        public void ClearSeats() { Log("ClearSeats"); }
        public void OnSeatUpdated(sbyte seat) { Log("OnSeatUpdated", seat, seatTable[seat]); }
        public void OnCmd37(sbyte[] values) { Log("OnCmd37", values); }
        public override void Refresh() { Log("Refresh"); }
        public void OnCmd100(sbyte value) { Log("OnCmd100", value); }
        public void OnCmd60(sbyte a, sbyte b, int c) { Log("OnCmd60", a, b, c); }
        public void OnCmd62(sbyte value) { Log("OnCmd62", value, seatTable); }
        public void OnCmd65(sbyte seat, sbyte from) { Log("OnCmd65", seat, from, seatTable[seat]); }
        public void OnCmd51(int[] values) { Log("OnCmd51", values); }
    }

    // The two-player area with an 8 by 8 board: its hit flag and winner.
    public class ScrollingArea : AreaBase
    {
        static ScrollingArea instance;
        public static ScrollingArea GetInstance()
        {
            if (instance == null)
                instance = new ScrollingArea();
            return instance;
        }
        public static void ResetForTests() { instance = null; }

        public bool hit;
        public int winner = -1;

        public void OnStart(int value, sbyte b, sbyte[][] board) { Log("OnStart", value, b, board); }
        public void OnTurn(sbyte[] bytes, SlotEntry[] slots, sbyte b, ObjectList texts) { Log("OnTurn", bytes, slots, b, texts); }
        public void OnCmd21(int a, sbyte b, sbyte c) { Log("OnCmd21", a, b, c); }
        public void OnCmd49(int a) { Log("OnCmd49", a); }
        public void OnCmd24(int a, sbyte[][] board) { Log("OnCmd24", a, board); }
        public void OnResults(ObjectList lines) { Log("OnResults", lines); }
    }

    // The two object areas of the object-area handler.
    public class TileArea : AreaBase
    {
        static TileArea instance;
        public static TileArea GetInstance()
        {
            if (instance == null)
                instance = new TileArea();
            return instance;
        }
        public static void ResetForTests() { instance = null; }
    }

    public class ObjectArea : AreaBase
    {
        static ObjectArea instance;
        public static ObjectArea GetInstance()
        {
            if (instance == null)
                instance = new ObjectArea();
            return instance;
        }
        public static void ResetForTests() { instance = null; }
    }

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
