using System.Collections;

namespace Game.Foundation
{
    // Key-to-object table; keys are compared by their equality and hash.
    public class ObjectTable
    {
        readonly Hashtable table = new Hashtable();

        // The value, or null when the key is absent.
        public object Get(object key) { return table[key]; }

        // A present key's entry is removed first, then the pair is added.
        public void Put(object key, object value)
        {
            if (table.ContainsKey(key))
                table.Remove(key);
            table.Add(key, value);
        }

        public void Remove(object key) { table.Remove(key); }
        public void RemoveKey(object key) { table.Remove(key); }
        public void Clear() { table.Clear(); }
        public int Count() { return table.Count; }
        public IDictionaryEnumerator GetEnumerator() { return table.GetEnumerator(); }
    }
}
