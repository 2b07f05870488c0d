using Game.Foundation;
using Game.Net;
using Game.Screens;

namespace Game.Areas
{
    // Stand-ins of the areas the area handlers serve, each a shared instance made on first use;
    // every receiver logs one "[stand-in] " line with its values. The table-area issues replace
    // them.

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

    // The first card table.
    public partial class MainArea : AreaBase
    {
        static MainArea instance;
        public static MainArea GetInstance()
        {
            if (instance == null)
                instance = new MainArea();
            return instance;
        }
        public static void ResetForTests() { instance = null; }

        public void OnCmd20(sbyte seat, ObjectList cards, int a, int b) { Log("OnCmd20", seat, cards, a, b); }
        public void OnCmd21(int a, int b, sbyte c, sbyte d) { Log("OnCmd21", a, b, c, d); }
        public void OnCmd49(int a, int b) { Log("OnCmd49", a, b); }
        public void OnDeal(int[] b, sbyte[][] hands, int[] a) { Log("OnDeal", b, hands, a); }
        public void OnTableState(sbyte a, int b, int c, sbyte[][] fours, sbyte[][] threes, int d) { Log("OnTableState", a, b, c, fours, threes, d); }
        public void OnCmd63(sbyte b) { Log("OnCmd63", b); }
        public void OnCmd64(bool f, sbyte b, int a, sbyte c) { Log("OnCmd64", f, b, a, c); }
        public void OnCmd65(bool f1, sbyte[] twelve, bool f2, int[] four, int a) { Log("OnCmd65", f1, twelve, f2, four, a); }
        public void OnCmd67(bool f, sbyte b) { Log("OnCmd67", f, b); }
        public void OnCmd68(sbyte b) { Log("OnCmd68", b); }
        public void OnCmd69(int a, int[] four) { Log("OnCmd69", a, four); }
        public void OnCmd70(int a) { Log("OnCmd70", a); }
    }

    // The second card table: its refresh flag (area commands 8, 12 and 14) and waiting flag.
    public class ExtraArea : AreaBase
    {
        static ExtraArea instance;
        public static ExtraArea GetInstance()
        {
            if (instance == null)
                instance = new ExtraArea();
            return instance;
        }
        public static void ResetForTests() { instance = null; }

        public static sbyte RefreshFlag;
        public bool waiting;

        public void OnCmd20(int a, sbyte seat, ObjectList cards) { Log("OnCmd20", a, seat, cards); }
        public void OnCmd21(int a, sbyte[] values, int c) { Log("OnCmd21", a, values, c); }
        public void OnCmd49(int a, int b, bool f) { Log("OnCmd49", a, b, f); }
        public void OnCards(int a, sbyte[] values) { Log("OnCards", a, values); }
        public void OnCmd51(int a, sbyte b, int c, int d) { Log("OnCmd51", a, b, c, d); }
        public void OnCmd54(string text) { Log("OnCmd54", text); }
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
