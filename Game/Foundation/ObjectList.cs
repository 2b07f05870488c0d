using System.Collections.Generic;

namespace Game.Foundation
{
    // The game's growable list of object references: order kept, duplicates and nulls allowed.
    // Set and Insert take the value first, then the index.
    public class ObjectList
    {
        readonly List<object> items;

        public ObjectList()
        {
            items = new List<object>();
        }

        // Wraps the list without copying it.
        public ObjectList(List<object> list)
        {
            items = list;
        }

        public void Add(object value) { items.Add(value); }
        public int Count() { return items.Count; }
        // An index outside 0 .. Count - 1 raises ArgumentOutOfRangeException.
        public object Get(int index) { return items[index]; }
        public void Set(object value, int index) { items[index] = value; }
        public void Insert(object value, int index) { items.Insert(index, value); }
        public void RemoveAt(int index) { items.RemoveAt(index); }
        public void Remove(object value) { items.Remove(value); }
        public void Clear() { items.Clear(); }
    }
}
