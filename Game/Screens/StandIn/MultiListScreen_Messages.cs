using Game.Foundation;
using Game.Net;

namespace Game.Screens
{
    // Stand-in of what the item messages (ItemMessageHandler) hand the multi-list screen: each
    // call one line with its values; its stock list of KeyedEntry records.
    public partial class MultiListScreen
    {
        // The stocked entries (KeyedEntry), used up one at a time by 65.
        public static ObjectList StockList = new ObjectList();

        public static bool IsStocked(int id)
        {
            StandInValues.Call("MultiListScreen.IsStocked", id);
            for (int i = 0; i < StockList.Count(); i++)
            {
                KeyedEntry entry = StockList.Get(i) as KeyedEntry;
                if (entry != null && entry.id == id)
                    return true;
            }
            return false;
        }

        public void SetLists(ObjectList low, ObjectList second, ObjectList high, ObjectList third, ObjectList fourth)
        {
            StandInValues.Call("MultiListScreen.SetLists", low, second, high, third, fourth);
        }
        public void OnEntryChanged(KeyedEntry entry, int a, sbyte b) { StandInValues.Call("MultiListScreen.OnEntryChanged", entry.id, entry.count, a, b); }
        public void OnCmd63(int a, int b, short c) { StandInValues.Call("MultiListScreen.OnCmd63", a, b, c); }
        public void OnCmd64(int a, sbyte b, sbyte c) { StandInValues.Call("MultiListScreen.OnCmd64", a, b, c); }
        public void OnCmd66(sbyte a, short b) { StandInValues.Call("MultiListScreen.OnCmd66", a, b); }
        public void OnCmd67(int a) { StandInValues.Call("MultiListScreen.OnCmd67", a); }
        public void OnCmd69(string text) { StandInValues.Call("MultiListScreen.OnCmd69", text); }
        public void OnCmd70(int a, int b, sbyte c, string text) { StandInValues.Call("MultiListScreen.OnCmd70", a, b, c, text); }
        public void OnCmd72(sbyte b, string text) { StandInValues.Call("MultiListScreen.OnCmd72", b, text); }
        public void OnCmd73(int a, sbyte b, int c) { StandInValues.Call("MultiListScreen.OnCmd73", a, b, c); }
        public void OnCmd74(sbyte a, short b) { StandInValues.Call("MultiListScreen.OnCmd74", a, b); }
    }
}
